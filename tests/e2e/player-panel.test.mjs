// The player's information panel in the real window: renaming the file on disk, rating, tags,
// playlists and the duplicate notice.
import assert from 'node:assert/strict';
import { copyFileSync, existsSync, readFileSync, statSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';
import { Key } from 'selenium-webdriver';
import { freshDataHome, startApp } from './harness.mjs';
import { seedLibrary } from './library-seed.mjs';
import { makeH264Clip } from './media-fixtures.mjs';
import { acceptAlert, dragOntoWhenOver, reloadWith, waitUntil } from './page-helpers.mjs';
import { byCss, openPlayingItem } from './player-helpers.mjs';

const byXpath = (app, xpath) => app.driver.findElement({ xpath });
const press = (app, ...keys) =>
  app.driver
    .actions({ async: true })
    .sendKeys(...keys)
    .perform();

/** Opens the title editor (its pencil shows while the pointer is on the title) and types a new title. */
async function renameTo(app, title) {
  await app.driver
    .actions({ async: true })
    .move({ origin: await byCss(app, '[data-testid="player-title"]') })
    .perform();
  await byCss(app, '[data-testid="edit-title"]').click();
  const field = await byCss(app, '[data-testid="title-field"]');
  // Separate calls: typed after the chord in one call, the text never reaches the field.
  await field.sendKeys(Key.chord(Key.CONTROL, 'a'));
  await field.sendKeys(title);
  await field.sendKeys(Key.ENTER);
}

const libraryItem = (app, id) =>
  app.inPage(async (wanted) => (await window.reelkeepTest.invoke('get_videos', {})).find((v) => v.id === wanted), id);

describe('player information panel', () => {
  let app;
  let dataHome;
  let folder;
  before(async () => {
    dataHome = freshDataHome();
    folder = dataHome;
    const a = makeH264Clip(join(folder, 'a.mp4'), 20);
    copyFileSync(a, join(folder, 'a copy.mp4'));
    makeH264Clip(join(folder, 'Taken.mp4'), 2);
    const size = statSync(a).size;
    seedLibrary(dataHome, {
      videos: [
        { id: 'a', title: 'a', path: a, duration: 20, resolution: '320x240', fileSize: size, tags: [] },
        {
          id: 'copy',
          title: 'a copy',
          path: join(folder, 'a copy.mp4'),
          duration: 20,
          resolution: '320x240',
          fileSize: size,
        },
      ],
      tags: [{ id: 't-live', name: 'Live', category: 'Mood' }],
      playlists: [{ id: 'p-mix', name: 'Mix', videoIds: [] }],
    });
    app = await startApp({ dataHome });
    await reloadWith(app, { rkp_collapsed_categories: '[]' });
  });
  after(() => app?.close());

  it('names a byte-identical copy as a possible duplicate', async () => {
    await openPlayingItem(app, 'a');
    const notice = await waitUntil(
      app,
      'the duplicate notice',
      () => document.querySelector('[data-testid="duplicate-notice"]')?.textContent,
    );
    assert.equal(notice, '重複の可能性を検出:「a copy」（同じ尺・ファイルサイズ）');
  });

  it('renames the file while paused and stays paused where it was', async () => {
    await app.inPage(() => {
      document.querySelector('[data-testid="player-media"]').currentTime = 6;
    });
    await waitUntil(app, 'the seek', () => document.querySelector('[data-testid="player-media"]').currentTime >= 6);
    await byCss(app, '[data-testid="play-pause"]').click();
    const before = await waitUntil(
      app,
      'paused',
      () =>
        document.querySelector('[data-testid="player-media"]').paused &&
        document.querySelector('[data-testid="player-media"]').currentTime,
    );
    await renameTo(app, 'Renamed a');
    const renamed = join(folder, 'Renamed a.mp4');
    const state = await waitUntil(
      app,
      'the media from its new path',
      async (path) => {
        const element = document.querySelector('[data-testid="player-media"]');
        return decodeURIComponent(element.src).endsWith(path) &&
          element.readyState >= 1 &&
          !element.seeking &&
          element.currentTime > 1
          ? {
              paused: element.paused,
              time: element.currentTime,
              title: document.querySelector('[data-testid="player-title"]').textContent,
            }
          : null;
      },
      renamed,
    );
    assert.equal(state.paused, true);
    assert.ok(Math.abs(state.time - before) < 0.5, `at ${state.time}, was ${before}`);
    assert.equal(state.title, 'Renamed a');
    assert.ok(existsSync(renamed) && !existsSync(join(folder, 'a.mp4')));
  });

  it('renames the file while playing and plays on', async () => {
    // Where the element was on each file, by its own reports.
    await app.inPage(() => {
      window.lastTimes = {};
      window.addEventListener(
        'timeupdate',
        (event) => {
          window.lastTimes[decodeURIComponent(event.target.src)] = event.target.currentTime;
        },
        true,
      );
    });
    await byCss(app, '[data-testid="play-pause"]').click();
    const renamedAt = await app.inPage(() => document.querySelector('[data-testid="player-media"]').currentTime);
    await renameTo(app, 'Renamed again');
    // The stretch the new file has played without a break, as the element counts it.
    const state = await waitUntil(
      app,
      'playing on from the new path',
      async (path) => {
        const element = document.querySelector('[data-testid="player-media"]');
        if (!decodeURIComponent(element.src).endsWith(path) || element.paused) return null;
        const ranges = element.played;
        for (let at = 0; at < ranges.length; at++) {
          if (
            ranges.start(at) <= element.currentTime &&
            element.currentTime <= ranges.end(at) &&
            element.currentTime > ranges.start(at) + 0.5
          )
            return { from: ranges.start(at), lastTimes: window.lastTimes };
        }
        return null;
      },
      join(folder, 'Renamed again.mp4'),
    );
    const [, oldFileLast] = Object.entries(state.lastTimes).find(([src]) => src.endsWith('/Renamed a.mp4'));
    // It goes on from the position saved before the rename, which the old file had reached.
    assert.ok(
      state.from >= renamedAt - 0.5 && state.from <= oldFileLast + 0.5,
      `the new file played from ${state.from} s; the old one was renamed at ${renamedAt} s and reached ${oldFileLast} s`,
    );
  });

  it('refuses a name a sibling file has, leaving both files and the title as they were', async () => {
    const sibling = readFileSync(join(folder, 'Taken.mp4'));
    await renameTo(app, 'Taken');
    assert.match(await acceptAlert(app), /^名前の変更に失敗しました: .*Taken\.mp4 already exists$/);
    assert.deepEqual(readFileSync(join(folder, 'Taken.mp4')), sibling);
    assert.ok(existsSync(join(folder, 'Renamed again.mp4')));
    assert.equal((await libraryItem(app, 'a')).title, 'Renamed again');
    assert.equal(
      await app.inPage(() => document.querySelector('[data-testid="player-title"]').textContent),
      'Renamed again',
    );
  });

  it('rates, takes a dropped tag and changes playlist membership', async () => {
    await byCss(app, '[data-testid="player-info"] [data-testid="rating-up"]').click();
    await waitUntil(
      app,
      'the rating badge',
      () => document.querySelector('[data-testid="rating-badge"]')?.textContent === '+1',
    );
    assert.equal((await libraryItem(app, 'a')).rating, 1);

    const tagRow = await byXpath(
      app,
      "//*[@title='タグを一括付与']/ancestor::*[.//*[text()='Live']][1]//*[text()='Live']",
    );
    await app.inPage(() => document.querySelector('[data-testid="player-tags"]').scrollIntoView({ block: 'center' }));
    await dragOntoWhenOver(app, tagRow, await byCss(app, '[data-testid="player-tags"]'), () =>
      document.querySelector('[data-testid="player-tags"]').textContent.includes('Drop to add!'),
    );
    await waitUntil(app, 'the chip', () => document.querySelector('[data-tag-chip="t-live"]'));
    assert.deepEqual(
      (await libraryItem(app, 'a')).tags.map((tag) => tag.id),
      ['t-live'],
    );

    await byXpath(app, "//*[@data-testid='player-playlists']//button[text()='開く']").click();
    await byCss(app, '[data-playlist-row="p-mix"] button').click();
    const members = () => app.inPage(() => window.reelkeepTest.invoke('get_playlist_videos', { playlistId: 'p-mix' }));
    await waitUntil(app, 'a in Mix', async () =>
      (await window.reelkeepTest.invoke('get_playlist_videos', { playlistId: 'p-mix' })).includes('a'),
    );
    await byCss(app, '[data-playlist-row="p-mix"] button').click();
    await waitUntil(
      app,
      'Mix empty',
      async () => (await window.reelkeepTest.invoke('get_playlist_videos', { playlistId: 'p-mix' })).length === 0,
    );
    assert.deepEqual(await members(), []);
  });
});

// The audio bar in the real window: a queue of three tagged tracks made by ffmpeg plays in order and
// wraps round, a track renamed on the way plays from its new file, the rate is the video player's,
// its menu opens above its button, and a track whose file is gone says so on the bar.
import assert from 'node:assert/strict';
import { existsSync, renameSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';
import { Key } from 'selenium-webdriver';
import { freshDataHome, seedWithRkInvoke, startApp } from './harness.mjs';
import { makeMp3 } from './media-fixtures.mjs';
import { reloadWith, waitUntil } from './page-helpers.mjs';

const byCss = (app, css) => app.driver.findElement({ css });

describe('audio bar', () => {
  let app;
  let dataHome;
  const ids = {};
  before(async () => {
    dataHome = freshDataHome();
    for (const [at, name] of ['Song 1', 'Song 2', 'Song 3'].entries()) {
      // The first track lasts long enough to be renamed while it plays.
      const seconds = at === 0 ? 30 : 2;
      const path = makeMp3(join(dataHome, `${name}.mp3`), seconds, {
        artist: `Artist ${at + 1}`,
        album: 'Album',
        frequency: 300 + at * 200,
      });
      const id = seedWithRkInvoke(dataHome, 'register_video_manually', {
        path,
        duration: seconds,
        resolution: '',
        base64Thumb: '',
      });
      seedWithRkInvoke(dataHome, 'update_video_metadata', { videoId: id, artist: `Artist ${at + 1}`, album: 'Album' });
      ids[name] = id;
    }
    app = await startApp({ dataHome });
    // The page stores its media type once it has drawn; the stored setting must come after that.
    await waitUntil(app, 'the page drawn', () => localStorage.getItem('rkp_mediaTypeView') === 'video');
    await reloadWith(app, { rkp_mediaTypeView: 'audio', rkp_playbackRate: '2', rkp_autoPlayMode: 'sequential' });
    await waitUntil(app, 'three tracks', () => document.querySelectorAll('[id^="video-container-"]').length === 3);
    // Which file each start of playback was from, in order.
    await app.inPage(() => {
      window.trackStarts = [];
      document.addEventListener(
        'play',
        (event) => window.trackStarts.push(decodeURIComponent(event.target.src).split('/').pop()),
        true,
      );
    });
  });
  after(() => app?.close());

  const bar = () =>
    app.inPage(() => {
      const element = document.querySelector('[data-testid="audio-media"]');
      return {
        title: document.querySelector('[data-testid="audio-title"]')?.textContent,
        line: document.querySelector('[data-testid="audio-artist-album"]')?.textContent,
        file: element && decodeURIComponent(element.src).split('/').pop(),
        rate: element?.playbackRate,
        error: document.querySelector('[data-testid="audio-error"]')?.textContent ?? null,
      };
    });

  it('plays the queue in order, wraps round, and plays a renamed track from its new file', async () => {
    await byCss(app, `#video-container-${ids['Song 1']} [data-video-drop]`).click();
    await waitUntil(app, 'the bar playing', () => {
      const element = document.querySelector('[data-testid="audio-media"]');
      return element && !element.paused && element.readyState >= 1;
    });
    assert.deepEqual(await bar(), {
      title: 'Song 1',
      line: 'Artist 1 • Album',
      file: 'Song 1.mp3',
      rate: 2,
      error: null,
    });

    // Renamed while it plays: it starts again from its new file, and the queue keeps its old copy.
    await app.driver
      .actions({ async: true })
      .move({ origin: await byCss(app, '[data-testid="audio-title"]') })
      .perform();
    await byCss(app, '[data-testid="audio-bar"] button[title="タイトルを変更"]').click();
    const field = await byCss(app, '[data-testid="audio-title-field"]');
    await field.sendKeys(Key.chord(Key.CONTROL, 'a'));
    await field.sendKeys('Song 1 renamed');
    await field.sendKeys(Key.ENTER);
    await waitUntil(app, 'the renamed file', () =>
      decodeURIComponent(document.querySelector('[data-testid="audio-media"]')?.src ?? '').endsWith(
        '/Song 1 renamed.mp3',
      ),
    );
    assert.ok(existsSync(join(dataHome, 'Song 1 renamed.mp3')) && !existsSync(join(dataHome, 'Song 1.mp3')));
    await waitUntil(
      app,
      'the renamed file loaded',
      () => document.querySelector('[data-testid="audio-media"]').duration > 0,
    );
    await app.inPage(() => {
      const element = document.querySelector('[data-testid="audio-media"]');
      element.currentTime = element.duration - 0.5;
    });

    const starts = await waitUntil(app, 'the queue round once and back at its first track', () => {
      const seen = window.trackStarts;
      return seen.lastIndexOf('Song 3.mp3') > 0 && seen.at(-1) === 'Song 1 renamed.mp3' && seen;
    });
    const order = starts.filter((file, at) => file !== starts[at - 1]);
    assert.deepEqual(order, ['Song 1.mp3', 'Song 1 renamed.mp3', 'Song 2.mp3', 'Song 3.mp3', 'Song 1 renamed.mp3']);
    await waitUntil(
      app,
      'playing the renamed file',
      () => document.querySelector('[data-testid="audio-media"]').currentTime > 0.2,
    );
    assert.equal((await bar()).error, null);
  });

  it('shares the playback rate with the video player', async () => {
    await byCss(app, '[data-testid="audio-rate"]').click();
    assert.deepEqual(
      await app.inPage(() => [
        localStorage.getItem('rkp_playbackRate'),
        document.querySelector('[data-testid="audio-media"]').playbackRate,
      ]),
      ['4', 4],
    );
  });

  it('opens its menu just above its button, right edges in line, an entry to a line', async () => {
    await byCss(app, '[data-testid="audio-more"]').click();
    const seen = await waitUntil(app, 'the menu', () => {
      const menu = document.querySelector('[role="menu"]');
      if (!menu) return null;
      const button = document.querySelector('[data-testid="audio-more"]').getBoundingClientRect();
      const box = menu.getBoundingClientRect();
      const entries = [...menu.querySelectorAll('button')].map((entry) => {
        const text = document.createRange();
        text.selectNodeContents(entry.lastChild);
        return [entry.textContent, text.getClientRects().length];
      });
      return { entries, right: Math.round(box.right - button.right), gap: Math.round(button.top - box.bottom) };
    });
    assert.deepEqual(seen, {
      entries: [
        ['タグを編集', 1],
        ['ファイルを再リンク', 1],
        ['元ファイルのフォルダを開く', 1],
      ],
      right: 0,
      gap: 8,
    });
    await app.inPage(() => document.querySelector('[role="menu"]').parentElement.click());
    await waitUntil(app, 'the menu closed', () => document.querySelector('[role="menu"]') === null);
  });

  it('says on the bar when the next track’s file is gone, and stops there', async () => {
    const path = join(dataHome, 'Song 2.mp3');
    renameSync(path, `${path}.away`);
    try {
      await byCss(app, '[data-testid="audio-bar"] button[title="次の曲"]').click();
      const error = await waitUntil(
        app,
        'the error on the bar',
        () => document.querySelector('[data-testid="audio-error"]')?.textContent,
      );
      assert.equal(error, '再生できません: ファイルが見つかりません');
      assert.equal((await bar()).title, 'Song 2');
    } finally {
      renameSync(`${path}.away`, path);
    }
  });
});

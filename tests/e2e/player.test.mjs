// The video player in the real window: resume and saved positions, keys, rate, continuation and the
// way back to the library. Clips are made by ffmpeg; positions are read from the library itself.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';
import { Key } from 'selenium-webdriver';
import { freshDataHome, startApp } from './harness.mjs';
import { seedLibrary } from './library-seed.mjs';
import { reloadWith, waitLonger, waitUntil } from './page-helpers.mjs';

/** A 20 s clip with picture and sound, small enough to make in a moment. */
export function makeClip(path, seconds = 20) {
  execFileSync('ffmpeg', ['-v', 'error', '-y', '-f', 'lavfi', '-i', `testsrc2=size=320x180:rate=30`, '-f', 'lavfi',
    '-i', 'sine', '-t', String(seconds), '-c:v', 'libx264', '-preset', 'ultrafast', '-pix_fmt', 'yuv420p', '-c:a', 'aac',
    path], { timeout: 60_000 });
  return path;
}

const media = () => document.querySelector('[data-testid="player-media"]');
const byCss = (app, css) => app.driver.findElement({ css });

async function openItem(app, id) {
  await waitUntil(app, `the card of ${id}`, (wanted) => document.getElementById(`video-container-${wanted}`), id);
  await byCss(app, `#video-container-${id} [data-video-drop]`).click();
  await waitLonger(app, 60_000, `the player on ${id}`, (wanted) => {
    const element = document.querySelector('[data-testid="player-media"]');
    return element && element.readyState >= 1 && decodeURIComponent(element.src).endsWith(`/${wanted}.mp4`);
  }, id);
}

const storedPosition = (app, id) => app.seedWithRkInvoke('get_video_position', { videoId: id });
const press = (app, ...keys) => app.driver.actions({ async: true }).sendKeys(...keys).perform();
const sentCommands = (app) => app.inPage(() => window.reelkeepTest.sentCommands());

describe('video player', () => {
  let app;
  before(async () => {
    const dataHome = freshDataHome();
    const clip = (id) => makeClip(join(dataHome, `${id}.mp4`));
    seedLibrary(dataHome, {
      videos: ['a', 'b', 'c', 'd'].map((id) => ({ id, title: `Clip ${id}`, path: clip(id), duration: 20, resolution: '320x180' })),
    });
    app = await startApp({ dataHome });
    await waitUntil(app, 'four cards', () => document.querySelectorAll('[id^="video-container-"]').length === 4);
  });
  after(() => app?.close());

  it('cycles the rate from the stored one and stores it', async () => {
    await reloadWith(app, { rkp_playbackRate: '3' });
    await waitUntil(app, 'cards', () => document.querySelectorAll('[id^="video-container-"]').length === 4);
    await openItem(app, 'c');
    await waitUntil(app, 'the stored rate', () => document.querySelector('[data-testid="player-media"]').playbackRate === 3);
    await byCss(app, '[data-testid="rate"]').click();
    await byCss(app, '[data-testid="rate"]').click();
    const after = await app.inPage(() => ({
      rate: document.querySelector('[data-testid="player-media"]').playbackRate,
      stored: localStorage.getItem('rkp_playbackRate'),
      shown: document.querySelector('[data-testid="rate"]').textContent,
    }));
    assert.deepEqual(after, { rate: 1.5, stored: '1.5', shown: '1.5x' });
    await byCss(app, '[data-testid="video-player"] header button').click();
    await waitUntil(app, 'the library again', () => document.querySelector('[data-testid="video-player"]') === null);
  });

  it('resumes past the first second and before the last half second only', async () => {
    // Seeks are watched from the window (media events reach it while they go down to the element),
    // so the check does not depend on how fast a busy machine plays.
    await app.inPage(() => {
      window.playerSeeks = [];
      window.addEventListener('seeking', (event) => window.playerSeeks.push(event.target.currentTime), true);
    });
    for (const [id, position, expectResume] of [['a', 1.0, false], ['b', 1.01, true], ['c', 19.7, false]]) {
      app.seedWithRkInvoke('update_video_position', { videoId: id, position });
      await app.inPage(() => {
        window.playerSeeks.length = 0;
      });
      await openItem(app, id);
      if (expectResume) {
        const seeks = await waitUntil(app, `the resume of ${id}`, () => window.playerSeeks.length > 0 && [...window.playerSeeks]);
        assert.ok(Math.abs(seeks[0] - position) < 0.01, `${id} resumed at ${seeks}`);
      } else {
        // By 1.5 s of playback the stored position has long been answered.
        await waitLonger(app, 60_000, `${id} playing on`, () => document.querySelector('[data-testid="player-media"]').currentTime > 1.5);
        assert.deepEqual(await app.inPage(() => window.playerSeeks), [], `${id} is not resumed`);
      }
      await byCss(app, '[data-testid="video-player"] header button').click();
      await waitUntil(app, 'the library again', () => document.querySelector('[data-testid="video-player"]') === null);
    }
  });

  it('saves at most once every 5 s while playing, and at once on pause', async () => {
    app.seedWithRkInvoke('update_video_position', { videoId: 'd', position: 0 });
    await openItem(app, 'd');
    await app.inPage(() => window.reelkeepTest.clearSentCommands());
    const started = Date.now();
    await waitLonger(app, 60_000, 'playback past 3.5 s', () => document.querySelector('[data-testid="player-media"]').currentTime > 3.5);
    const saves = (await sentCommands(app)).filter((name) => name === 'update_video_position').length;
    const allowed = 1 + Math.floor((Date.now() - started) / 5000);
    assert.ok(saves >= 1 && saves <= allowed, `${saves} saves, at most ${allowed}`);
    const saved = storedPosition(app, 'd');
    assert.ok(saved >= 2 && saved <= 3.5, `saved at ${saved}`);

    await byCss(app, '[data-testid="play-pause"]').click();
    const paused = await app.inPage(() => document.querySelector('[data-testid="player-media"]').currentTime);
    await waitUntil(app, 'the forced save', async (time) => Math.abs((await window.reelkeepTest.invoke('get_video_position', { videoId: 'd' })) - time) < 0.01, paused);
  });

  it('takes its keys as typed, and none typed into a field', async () => {
    // The player of the last test is open and paused.
    const state = () => app.inPage(() => {
      const element = document.querySelector('[data-testid="player-media"]');
      return { paused: element.paused, time: element.currentTime };
    });
    await press(app, 'K');
    assert.equal((await state()).paused, true, 'Shift+K does nothing');
    await press(app, 'k');
    await waitUntil(app, 'playing on k', () => !document.querySelector('[data-testid="player-media"]').paused);
    await press(app, Key.ARROW_LEFT);
    const stepped = await waitUntil(app, 'paused by a frame step', () => {
      const element = document.querySelector('[data-testid="player-media"]');
      return element.paused && !element.seeking ? { time: element.currentTime } : null;
    });
    await press(app, 'j');
    await waitUntil(app, 'ten seconds back, not below 0', () => document.querySelector('[data-testid="player-media"]').currentTime === 0);
    assert.ok(stepped.time < 10);

    // Any text field of the page: one made for the test, so it does not depend on a dialog's layout.
    await app.inPage(() => {
      const input = document.createElement('input');
      input.id = 'typing-test';
      document.body.append(input);
    });
    const field = await byCss(app, '#typing-test');
    await field.sendKeys('k l');
    assert.deepEqual(await state(), { paused: true, time: 0 }, 'keys typed into a field stay there');
    assert.equal(await field.getAttribute('value'), 'k l');
    await app.inPage(() => document.getElementById('typing-test').remove());
  });

  it('copies the frame to the clipboard at the picture’s own size from its menu', async () => {
    // The player of the last test is open and paused.
    await app.driver.actions({ async: true }).contextClick(await byCss(app, '[data-testid="player-media"]')).perform();
    await waitUntil(app, 'the frame menu', () => document.querySelector('[data-testid="frame-menu"]'));
    await app.driver.findElement({ xpath: "//button[contains(., '現在のフレームをクリップボードにコピー')]" }).click();
    // Reading the clipboard needs a click of its own.
    await app.inPage(() => {
      const button = document.createElement('button');
      button.id = 'read-clipboard';
      button.style.cssText = 'position:fixed;top:0;left:0;z-index:9999';
      button.textContent = 'read';
      button.onclick = async () => {
        try {
          const [item] = await navigator.clipboard.read();
          const picture = await createImageBitmap(await item.getType('image/png'));
          window.clipboardPicture = { types: item.types, size: [picture.width, picture.height] };
        } catch (error) {
          window.clipboardPicture = { error: String(error) };
        }
      };
      document.body.append(button);
    });
    await byCss(app, '#read-clipboard').click();
    const picture = await waitUntil(app, 'the clipboard read', () => window.clipboardPicture);
    await app.inPage(() => document.getElementById('read-clipboard').remove());
    assert.deepEqual(picture, { types: ['image/png'], size: [320, 180] });
  });

  it('saves the item it leaves before the next one opens, and nothing of it under the next', async () => {
    // b follows a in the title order.
    await byCss(app, '[data-testid="video-player"] header button').click();
    await waitUntil(app, 'the library again', () => document.querySelector('[data-testid="video-player"]') === null);
    app.seedWithRkInvoke('update_video_position', { videoId: 'b', position: 0 });
    await openItem(app, 'a');
    await app.inPage(() => {
      document.querySelector('[data-testid="player-media"]').currentTime = 12;
    });
    await waitUntil(app, 'playing past 12 s', () => {
      const element = document.querySelector('[data-testid="player-media"]');
      return !element.paused && element.currentTime > 12.2;
    });
    await app.inPage(() => window.reelkeepTest.clearSentCommands());
    await byCss(app, '[data-testid="next-item"]').click();
    await waitUntil(app, 'b playing', () => {
      const element = document.querySelector('[data-testid="player-media"]');
      return decodeURIComponent(element.src).endsWith('/b.mp4') && element.currentTime > 0.5;
    });
    const sent = await sentCommands(app);
    assert.ok(sent.indexOf('update_video_position') >= 0, sent.join());
    assert.ok(sent.indexOf('update_video_position') < sent.indexOf('path_exists'), `a saved before b is tested: ${sent}`);
    assert.ok(sent.indexOf('path_exists') < sent.indexOf('get_video_position'), sent.join());
    const a = storedPosition(app, 'a');
    assert.ok(a > 12 && a < 14, `a saved at ${a}`);
    assert.equal(storedPosition(app, 'b'), 0);
  });

  it('goes back item by item, then to the library', async () => {
    // History: library, a, b.
    await byCss(app, '[data-testid="video-player"] header button').click();
    await waitUntil(app, 'a again', () => decodeURIComponent(document.querySelector('[data-testid="player-media"]')?.src ?? '').endsWith('/a.mp4'));
    await byCss(app, '[data-testid="video-player"] header button').click();
    await waitUntil(app, 'the library', () => document.querySelector('[data-testid="video-player"]') === null);
    assert.equal(await app.inPage(() => window.location.hash), '');
  });
});

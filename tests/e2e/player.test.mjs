// The video player in the real window: resume and saved positions, rate, continuation and the
// way back to the library. Clips are made by ffmpeg; positions are read from the library itself.
import assert from 'node:assert/strict';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';
import { freshDataHome, startApp } from './harness.mjs';
import { seedLibrary } from './library-seed.mjs';
import { reloadWith, waitUntil } from './page-helpers.mjs';
import { makeH264Clip } from './media-fixtures.mjs';
import { backToLibrary, byCss, openPlayingItem, waitForPlayback } from './player-helpers.mjs';

const storedPosition = (app, id) => app.seedWithRkInvoke('get_video_position', { videoId: id });
const sentCommands = (app) => app.inPage(() => window.reelkeepTest.sentCommands());

describe('video player', () => {
  let app;
  before(async () => {
    const dataHome = freshDataHome();
    const ids = ['a', 'b', 'c', 'd'];
    seedLibrary(dataHome, {
      videos: ids.map((id) => ({
        id,
        title: `Clip ${id}`,
        path: makeH264Clip(join(dataHome, `${id}.mp4`), 20),
        duration: 20,
        resolution: '320x240',
      })),
    });
    app = await startApp({ dataHome });
    await waitUntil(app, 'four cards', () => document.querySelectorAll('[id^="video-container-"]').length === 4);
  });
  after(() => app?.close());

  it('cycles the rate from the stored one and stores it', async () => {
    await reloadWith(app, { rkp_playbackRate: '3' });
    await waitUntil(app, 'cards', () => document.querySelectorAll('[id^="video-container-"]').length === 4);
    await openPlayingItem(app, 'c');
    await waitUntil(
      app,
      'the stored rate',
      () => document.querySelector('[data-testid="player-media"]').playbackRate === 3,
    );
    await byCss(app, '[data-testid="rate"]').click();
    await byCss(app, '[data-testid="rate"]').click();
    const after = await app.inPage(() => ({
      rate: document.querySelector('[data-testid="player-media"]').playbackRate,
      stored: localStorage.getItem('rkp_playbackRate'),
      shown: document.querySelector('[data-testid="rate"]').textContent,
    }));
    assert.deepEqual(after, { rate: 1.5, stored: '1.5', shown: '1.5x' });
    await backToLibrary(app);
  });

  it('resumes past the first second and before the last half second only', async () => {
    // Seeks are watched from the window (media events reach it while they go down to the element),
    // so the check does not depend on how fast a busy machine plays.
    await app.inPage(() => {
      window.playerSeeks = [];
      window.addEventListener('seeking', (event) => window.playerSeeks.push(event.target.currentTime), true);
    });
    for (const [id, position, expectResume] of [
      ['a', 1.0, false],
      ['b', 1.01, true],
      ['c', 19.7, false],
    ]) {
      app.seedWithRkInvoke('update_video_position', { videoId: id, position });
      await app.inPage(() => {
        window.playerSeeks.length = 0;
      });
      await openPlayingItem(app, id);
      if (expectResume) {
        const seeks = await waitUntil(
          app,
          `the resume of ${id}`,
          () => window.playerSeeks.length > 0 && [...window.playerSeeks],
        );
        assert.ok(Math.abs(seeks[0] - position) < 0.01, `${id} resumed at ${seeks}`);
      } else {
        // By 1.5 s of playback the stored position has long been answered.
        await waitForPlayback(app, 1.5);
        assert.deepEqual(await app.inPage(() => window.playerSeeks), [], `${id} is not resumed`);
      }
      await backToLibrary(app);
    }
  });

  it('saves at most once every 5 s while playing, and at once on pause', async () => {
    app.seedWithRkInvoke('update_video_position', { videoId: 'd', position: 0 });
    await openPlayingItem(app, 'd');
    // Each save as it goes out: the position, and the page's clock, the one its rule is kept by. A slow
    // machine only spreads the saves further apart.
    await app.inPage(() => {
      const handler = window.webkit.messageHandlers.reelkeep;
      window.heldBridgeHandler = handler;
      window.positionSaves = [];
      const send = handler.postMessage.bind(handler);
      handler.postMessage = (message) => {
        if (message.cmd === 'update_video_position')
          window.positionSaves.push({ position: message.args.position, at: Date.now() });
        return send(message);
      };
    });
    const saves = await waitUntil(
      app,
      'two saves while playing',
      () => window.positionSaves.length >= 2 && [...window.positionSaves],
    );
    assert.ok(saves[0].position >= 2, `the first save at ${saves[0].position} s`);
    for (let at = 1; at < saves.length; at++) {
      const [before, after] = [saves[at - 1], saves[at]];
      // The clock is read just after the rule's own reading: the first save's can be late by a moment.
      assert.ok(after.at - before.at >= 4_950, `saves ${after.at - before.at} ms apart: ${JSON.stringify(saves)}`);
      assert.ok(after.position - before.position >= 1, `saves at ${before.position} s, then ${after.position} s`);
    }

    await byCss(app, '[data-testid="play-pause"]').click();
    const paused = await waitUntil(app, 'paused', () => {
      const element = document.querySelector('[data-testid="player-media"]');
      return element.paused && { time: element.currentTime };
    });
    await waitUntil(
      app,
      'the forced save',
      async (time) =>
        Math.abs((await window.reelkeepTest.invoke('get_video_position', { videoId: 'd' })) - time) < 0.01,
      paused.time,
    );
  });

  it('saves the item it leaves before the next one opens, and nothing of it under the next', async () => {
    // b follows a in the title order. Both start at 0, so that no resume can move a after the seek below.
    await backToLibrary(app);
    for (const id of ['a', 'b']) app.seedWithRkInvoke('update_video_position', { videoId: id, position: 0 });
    await openPlayingItem(app, 'a');
    await app.inPage(() => {
      document.querySelector('[data-testid="player-media"]').currentTime = 12;
    });
    await waitUntil(app, 'playing past 12 s', () => {
      const element = document.querySelector('[data-testid="player-media"]');
      return !element.paused && element.currentTime > 12.2;
    });
    await app.inPage(() => window.reelkeepTest.clearSentCommands());
    // Read and click in one step: on a busy machine a few seconds can pass between two WebDriver calls.
    const left = await app.inPage(() => {
      const time = document.querySelector('[data-testid="player-media"]').currentTime;
      document.querySelector('[data-testid="next-item"]').click();
      return time;
    });
    await waitUntil(app, 'b playing', () => {
      const element = document.querySelector('[data-testid="player-media"]');
      return decodeURIComponent(element.src).endsWith('/b.mp4') && element.currentTime > 0.5;
    });
    const sent = await sentCommands(app);
    assert.ok(sent.indexOf('update_video_position') >= 0, sent.join());
    assert.ok(
      sent.indexOf('update_video_position') < sent.indexOf('path_exists'),
      `a saved before b is tested: ${sent}`,
    );
    assert.ok(sent.indexOf('path_exists') < sent.indexOf('get_video_position'), sent.join());
    const a = storedPosition(app, 'a');
    assert.ok(a > 12 && Math.abs(a - left) < 1, `a saved at ${a}, left at ${left}`);
    // b saves its own place as it plays; a's place (past 12 s) never lands under b.
    assert.ok(storedPosition(app, 'b') < 12, `b saved at ${storedPosition(app, 'b')}`);
  });

  it('goes back item by item, then to the library', async () => {
    // History: library, a, b.
    await byCss(app, '[data-testid="video-player"] header button').click();
    await waitUntil(app, 'a again', () =>
      decodeURIComponent(document.querySelector('[data-testid="player-media"]')?.src ?? '').endsWith('/a.mp4'),
    );
    await byCss(app, '[data-testid="video-player"] header button').click();
    await waitUntil(app, 'the library', () => document.querySelector('[data-testid="video-player"]') === null);
    assert.equal(await app.inPage(() => window.location.hash), '');
  });
});

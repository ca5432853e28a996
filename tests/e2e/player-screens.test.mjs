// The player's screens for items it cannot play, in a web view whose H.264 decoders are blocked,
// and the external player they lead to (a stub script that writes down its arguments).
import assert from 'node:assert/strict';
import { chmodSync, existsSync, readFileSync, renameSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';
import { freshDataHome, startApp, waitForState } from './harness.mjs';
import { seedLibrary } from './library-seed.mjs';
import { reloadWith, waitUntil } from './page-helpers.mjs';
import { makeH264Clip, makeMpeg4Clip, makeSoundOnlyMp4 } from './media-fixtures.mjs';
import { backToLibrary, byCss, openItem, openPlayingItem } from './player-helpers.mjs';

const byXpath = (app, xpath) => app.driver.findElement({ xpath });
const screenText = (app, testId) =>
  waitUntil(app, `the ${testId}`, (id) => document.querySelector(`[data-testid="${id}"]`)?.textContent, testId);

describe('player screens', () => {
  let app;
  let dataHome;
  let blocked;
  let movable;
  let soundOnly;
  const argvLog = () => join(dataHome, 'argv.log');
  before(async () => {
    dataHome = freshDataHome();
    blocked = makeH264Clip(join(dataHome, 'blocked clip.mp4'), 5);
    movable = makeMpeg4Clip(join(dataHome, 'movable.mp4'), 5);
    soundOnly = makeSoundOnlyMp4(join(dataHome, 'sound only.mp4'), 5);
    seedLibrary(dataHome, {
      videos: [
        { id: 'blocked', title: 'A blocked', path: blocked, duration: 5 },
        { id: 'movable', title: 'B movable', path: movable, duration: 5 },
        { id: 'remote', title: 'C remote', path: 'http://example.invalid/remote.mp4', duration: 5 },
        { id: 'sound', title: 'D sound only', path: soundOnly, duration: 5 },
      ],
    });
    const player = join(dataHome, 'player.sh');
    // Written beside the log and moved into place, so that the log never exists half written.
    writeFileSync(
      player,
      `#!/bin/sh\nfor a in "$@"; do echo "$a"; done > "${argvLog()}.part" && mv "${argvLog()}.part" "${argvLog()}"\n`,
    );
    chmodSync(player, 0o755);
    // This web view then has no H.264 decoder at all, as on a machine without the codec packages.
    process.env.GST_PLUGIN_FEATURE_RANK = 'avdec_h264:NONE,openh264dec:NONE';
    try {
      app = await startApp({ dataHome });
    } finally {
      delete process.env.GST_PLUGIN_FEATURE_RANK;
    }
    await waitUntil(app, 'four cards', () => document.querySelectorAll('[id^="video-container-"]').length === 4);
  });
  after(() => app?.close());

  it('shows the codec screen for a file without a decoder, and opens it in the external player', async () => {
    await openItem(app, 'blocked');
    const text = await screenText(app, 'codec-screen');
    assert.match(text, /コーデックエラー — \.mp4 形式が再生できません/);
    assert.match(text, /WebKitGTK \/ GStreamer/);
    assert.match(text, /外部プレーヤー（VLC等）を設定する/);
    const sent = await app.inPage(() => window.reelkeepTest.sentCommands());
    assert.ok(sent.includes('path_exists') && !sent.includes('probe_file_codec'), sent.join());
    await backToLibrary(app);

    // With ffmpeg usable the screen names the codec that ffprobe finds.
    await reloadWith(app, { rkp_externalPlayerPath: join(dataHome, 'player.sh'), rkp_ffmpegPath: '/usr/bin/ffmpeg' });
    await waitUntil(app, 'four cards', () => document.querySelectorAll('[id^="video-container-"]').length === 4);
    await waitUntil(app, 'ffmpeg validated', () => sessionStorage.getItem('rkp_ffmpegValid') === '1');
    await openItem(app, 'blocked');
    await waitUntil(app, 'the detected codec', () =>
      document.querySelector('[data-testid="codec-screen"]')?.textContent.includes('検出コーデック: h264'),
    );
    await byXpath(app, "//button[contains(., '外部プレーヤーで開く')]").click();
    await waitForState('the external player to start', () => existsSync(argvLog()));
    assert.equal(readFileSync(argvLog(), 'utf8'), `${blocked}\n`, 'the path, spaces and all, as the one argument');
    assert.ok(
      await app.inPage(() => document.querySelector('[data-testid="codec-screen"]') !== null),
      'the screen stays',
    );
    await backToLibrary(app);
  });

  it('shows the missing-file screen when history brings back an item whose file was moved', async () => {
    await openPlayingItem(app, 'movable');
    await backToLibrary(app);
    renameSync(movable, `${movable}.moved`);
    try {
      await app.inPage(() => window.history.forward());
      const text = await screenText(app, 'missing-file-screen');
      assert.match(text, /ファイルが見つかりません/);
      assert.ok(text.includes(movable), text);
      assert.match(text, /ファイルを再連携する/);
    } finally {
      renameSync(`${movable}.moved`, movable);
    }
    await backToLibrary(app);
  });

  it('shows the codec screen for a video item that holds only sound, once it has played without a picture', async () => {
    await openItem(app, 'sound');
    const text = await screenText(app, 'codec-screen');
    assert.match(text, /コーデックエラー — \.mp4 形式が再生できません/);
    await backToLibrary(app);
  });

  it('treats a web address stored as a path as a missing file, loading nothing', async () => {
    await app.inPage(() => {
      window.history.pushState({ view: 'videos', videoId: 'remote' }, '', '#video-remote');
      window.history.back();
    });
    await waitUntil(app, 'back at the library entry', () => window.location.hash === '');
    await app.inPage(() => window.history.forward());
    const text = await screenText(app, 'missing-file-screen');
    assert.ok(text.includes('http://example.invalid/remote.mp4'), text);
    assert.equal(await app.inPage(() => document.querySelectorAll('video').length), 0);
  });
});

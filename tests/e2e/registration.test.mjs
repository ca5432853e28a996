// Registering files from the real window with a validated ffmpeg path: the core probes and draws,
// the web view only tests playback. Native dialogs are answered through the automation queue.
import assert from 'node:assert/strict';
import { readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { startApp } from './harness.mjs';
import { isWebpBytes, makeH264Clip, makeWmv2Clip } from './media-fixtures.mjs';
import { answerAtBridge, reloadWith, waitUntil } from './page-helpers.mjs';
import { sql } from './page-shell-helpers.mjs';
import {
  acknowledge,
  clickHeaderButton,
  libraryByTitle,
  readResultsNotice,
  waitForRunsToEnd,
} from './registration-helpers.mjs';

let app;
let media;

before(async () => {
  app = await startApp();
  media = join(app.dataHome, 'media');
  makeH264Clip(join(media, 'clip.mp4'));
  makeWmv2Clip(join(media, 'old codec.wmv'));
  writeFileSync(join(media, 'notes.txt'), 'not media');
  makeH264Clip(join(media, 'again.mp4'), 1);
  makeH264Clip(join(media, 'fine.mp4'), 1);
  makeWmv2Clip(join(media, 'refused.wmv'));
  // One frame a thumbnail keeps the core's work short.
  await reloadWith(app, { rkp_ffmpegPath: '/usr/bin/ffmpeg', rkp_useQuadThumbnail: 'false' });
  await waitUntil(app, 'ffmpeg validated', () => sessionStorage.getItem('rkp_ffmpegValid') === '1');
});
after(async () => {
  await app?.close();
});

test('"Add" registers a playable clip with its thumbnail and hands an undecodable one to the external player', async () => {
  await app.inPage(() => {
    window.progressSeen = [];
    window.endlessEasings = new Set();
    new MutationObserver(() => {
      const panel = document.querySelector('[data-testid="progress-overlay"]');
      if (!panel) return;
      window.progressSeen.push(panel.textContent);
      for (const animation of panel.getAnimations({ subtree: true })) {
        if (animation.effect.getTiming().iterations !== Infinity) continue;
        window.endlessEasings.add(getComputedStyle(animation.effect.target).animationTimingFunction);
      }
    }).observe(document.body, { subtree: true, childList: true, characterData: true });
  });
  await app.queueDialogAnswers([['clip.mp4', 'old codec.wmv', 'notes.txt'].map((name) => join(media, name))]);
  await clickHeaderButton(app, 'ファイルを参照して登録');

  const notice = await readResultsNotice(app);
  assert.deepEqual(notice.sections.imported, ['clip']);
  assert.deepEqual(notice.sections['external-only'], ['old codec.wmvWMV 8']);
  assert.deepEqual(notice.sections.unsupported, ['notes.txt']);
  assert.equal(notice.subtitle, '取り込めなかったファイルがあります。');
  const seen = (await app.inPage(() => window.progressSeen)).join('\n');
  // The files are tested side by side: the panel names one of them.
  assert.match(seen, /再生可否を確認中: (clip\.mp4|old codec\.wmv)/);
  assert.match(seen, /FFmpeg 使用中/);
  // The ring and the dot turn for the whole batch: they move in steps, so that the window composes a
  // few frames a second for them rather than one per display refresh.
  const easings = await app.inPage(() => [...window.endlessEasings]);
  assert.ok(easings.length > 0, 'the panel shows its endless animations');
  for (const easing of easings) assert.match(easing, /^steps\(/);
  await acknowledge(app, 'import-results-notice');

  const library = await libraryByTitle(app);
  assert.equal(library.clip.duration, 3);
  assert.equal(library.clip.resolution, '320x240');
  assert.equal(library.clip.needsExternalPlayer, false);
  assert.ok(isWebpBytes(readFileSync(library.clip.thumbnailUrl)));
  assert.equal(library['old codec'].needsExternalPlayer, true);
  // The card shows the thumbnail the core wrote.
  await waitUntil(
    app,
    'the card with its thumbnail',
    (id) => {
      const image = document.querySelector(`#video-container-${id} img`);
      return image && image.complete && image.naturalWidth > 0;
    },
    library.clip.id,
  );
});

test('files of a refused external-player batch are listed as failed with the reason, not as registered', async () => {
  sql(
    app.dataHome,
    `CREATE TRIGGER refuse_external BEFORE INSERT ON videos WHEN new.needs_external_player = 1
                     BEGIN SELECT RAISE(ABORT, 'refused by test'); END;`,
  );
  try {
    await app.queueDialogAnswers([['fine.mp4', 'refused.wmv'].map((name) => join(media, name))]);
    await clickHeaderButton(app, 'ファイルを参照して登録');
    const notice = await readResultsNotice(app);
    assert.deepEqual(notice.sections.imported, ['fine']);
    assert.equal(notice.sections['external-only'], undefined);
    assert.match(notice.texts.failed, /取り込みに失敗 \(1 件\)refused\.wmv: .*refused by test/);
    assert.equal(notice.subtitle, '取り込めなかったファイルがあります。');
    await acknowledge(app, 'import-results-notice');
    assert.equal((await libraryByTitle(app)).refused, undefined);
  } finally {
    sql(app.dataHome, 'DROP TRIGGER refuse_external;');
  }
});

test('a full data volume warns before registering, and "中止" registers nothing', async () => {
  // The bridge answers the free-space question with 0 bytes, as on a full disk.
  await answerAtBridge(app, { get_app_data_free_space: 0 });
  const before = (await app.invoke('get_videos')).length;
  await app.queueDialogAnswers([[join(media, 'again.mp4')]]);
  await app.inPage(() => window.reelkeepTest.clearSentCommands());
  await clickHeaderButton(app, 'ファイルを参照して登録');
  const warning = await waitUntil(
    app,
    'the disk-space warning',
    () => document.querySelector('[data-testid="disk-space-warning"]')?.textContent,
  );
  assert.match(warning, /取り込み予定ファイル数1 件/);
  assert.match(warning, /想定必要容量 \(サムネイル\)450 KB/);
  assert.match(warning, /現在の空き容量0 KB/);
  await waitUntil(app, '"中止" to take the focus', () => document.activeElement?.textContent === '中止');
  await app.inPage(() => document.activeElement.click());
  await waitForRunsToEnd(app);
  const sent = await app.inPage(() => window.reelkeepTest.sentCommands());
  assert.ok(!sent.includes('add_video_files'), sent.join(', '));
  assert.equal((await app.invoke('get_videos')).length, before);
  assert.equal(await app.inPage(() => Boolean(document.querySelector('[data-testid="import-results-notice"]'))), false);
});

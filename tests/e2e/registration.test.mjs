// Registering files from the real window with a validated ffmpeg path: the core probes and draws,
// the web view only tests playback. Native dialogs are answered through the automation queue.
import assert from 'node:assert/strict';
import { existsSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { startApp } from './harness.mjs';
import { isWebpBytes, makeH264Clip, makeMp3, makeWmv2Clip } from './media-fixtures.mjs';
import { reloadWith, waitUntil } from './page-helpers.mjs';

let app;
let media;

before(async () => {
  app = await startApp();
  media = join(app.dataHome, 'media');
  makeH264Clip(join(media, 'add', 'clip.mp4'));
  makeWmv2Clip(join(media, 'add', 'old codec.wmv'));
  writeFileSync(join(media, 'add', 'notes.txt'), 'not media');
  makeH264Clip(join(media, 'tree', 'sub', 'deep.mp4'), 2);
  makeMp3(join(media, 'tree', 'tone.mp3'));
  mkdirSync(join(media, 'empty', 'sub'), { recursive: true });
  writeFileSync(join(media, 'empty', 'sub', 'readme.txt'), 'nothing to register');
  // Clips of one length are the same bytes, which the duplicate check rightly reports: lengths differ.
  makeH264Clip(join(media, 'dropped', 'drop.mp4'), 4);
  await reloadWith(app, { rkp_ffmpegPath: '/usr/bin/ffmpeg' });
  await waitUntil(app, 'ffmpeg validated', () => sessionStorage.getItem('rkp_ffmpegValid') === '1');
});
after(async () => {
  await app?.close();
});

/** Records every text the progress panel shows from now on. */
function recordProgress() {
  return app.inPage(() => {
    window.progressSeen = [];
    const note = () => {
      const panel = document.querySelector('[data-testid="progress-overlay"]');
      if (panel) window.progressSeen.push(panel.textContent);
    };
    new MutationObserver(note).observe(document.body, { subtree: true, childList: true, characterData: true });
  });
}

/** The results notice's sections, each with its rows' texts. */
function readNotice() {
  // The notice opens with the first list and grows until the run ends.
  return waitUntil(app, 'the run to end with its notice', () => {
    const notice = document.querySelector('[data-testid="import-results-notice"]');
    if (!notice || document.querySelector('[data-testid="progress-overlay"]')) return null;
    const sections = {};
    for (const section of notice.querySelectorAll('section')) {
      sections[section.dataset.section] = [...section.querySelectorAll('li[title], [data-testid="external-only-entry"]')]
        .map((row) => row.textContent);
    }
    return { subtitle: notice.querySelector('[data-testid="notice-subtitle"]').textContent, sections };
  });
}

async function acknowledgeNotice() {
  await app.inPage(() => {
    const notice = document.querySelector('[data-testid="import-results-notice"]');
    [...notice.querySelectorAll('button')].find((b) => b.textContent === '了解').click();
  });
  await waitUntil(app, 'the notice to close', () => !document.querySelector('[data-testid="import-results-notice"]'));
}

function clickHeaderButton(title) {
  return app.inPage((t) => document.querySelector(`button[title="${t}"]`).click(), title);
}

async function libraryByTitle() {
  const videos = await app.invoke('get_videos');
  return Object.fromEntries(videos.map((video) => [video.title, video]));
}

test('"Add" registers a playable clip with its thumbnail and hands an undecodable one to the external player', async () => {
  await recordProgress();
  await app.queueDialogAnswers([[join(media, 'add', 'clip.mp4'), join(media, 'add', 'old codec.wmv'), join(media, 'add', 'notes.txt')]]);
  await clickHeaderButton('ファイルを参照して登録');

  const notice = await readNotice();
  assert.deepEqual(notice.sections.imported, ['clip']);
  assert.deepEqual(notice.sections['external-only'], ['old codec.wmvWMV 8']);
  assert.deepEqual(notice.sections.unsupported, ['notes.txt']);
  assert.equal(notice.subtitle, '取り込めなかったファイルがあります。');
  const seen = (await app.inPage(() => window.progressSeen)).join('\n');
  assert.match(seen, /再生可否を確認中: clip\.mp4/);
  assert.match(seen, /FFmpeg 使用中/);
  await acknowledgeNotice();

  const library = await libraryByTitle();
  assert.equal(library.clip.duration, 3);
  assert.equal(library.clip.resolution, '320x240');
  assert.equal(library.clip.needsExternalPlayer, false);
  assert.ok(isWebpBytes(readFileSync(library.clip.thumbnailUrl)));
  assert.equal(library['old codec'].needsExternalPlayer, true);
  // The card shows the thumbnail the core wrote.
  await waitUntil(app, 'the card with its thumbnail', (id) => {
    const image = document.querySelector(`#video-container-${id} img`);
    return image && image.complete && image.naturalWidth > 0;
  }, library.clip.id);
});

test('"Scan" registers a folder tree; a folder without media files says so', async () => {
  await app.queueDialogAnswers([join(media, 'tree')]);
  await clickHeaderButton('フォルダを参照して登録');
  const notice = await readNotice();
  assert.deepEqual(notice.sections.imported.sort(), ['deep', 'tone']);
  await acknowledgeNotice();
  assert.equal((await libraryByTitle()).tone.mediaType, 'audio');

  await app.queueDialogAnswers([join(media, 'empty')]);
  await clickHeaderButton('フォルダを参照して登録');
  const shown = await waitUntil(app, 'the empty-folder notice', () =>
    document.querySelector('[data-testid="empty-folder-path"]')?.textContent);
  assert.equal(shown, join(media, 'empty'));
  await app.inPage(() => [...document.querySelectorAll('[data-testid="empty-folder-notice"] button')].find((b) => b.textContent === '了解').click());
  await waitUntil(app, 'the notice to close', () => !document.querySelector('[data-testid="empty-folder-notice"]'));
});

test('a folder dropped on the window registers its files', async () => {
  await app.invoke('automation_synthesize_drop', { paths: [join(media, 'dropped')], x: 400, y: 400 });
  const notice = await readNotice();
  assert.deepEqual(notice.sections.imported, ['drop']);
  await acknowledgeNotice();
});

test('a full data volume warns before registering, and "中止" registers nothing', async () => {
  // The bridge answers the free-space question with 0 bytes, as on a full disk.
  await app.inPage(() => {
    const handler = window.webkit.messageHandlers.reelkeep;
    const send = handler.postMessage.bind(handler);
    handler.postMessage = (message) =>
      message.cmd === 'get_app_data_free_space' ? Promise.resolve('0') : send(message);
  });
  const before = (await app.invoke('get_videos')).length;
  const again = join(media, 'again.mp4');
  makeH264Clip(again, 1);
  await app.queueDialogAnswers([[again]]);
  await app.inPage(() => window.reelkeepTest.clearSentCommands());
  await clickHeaderButton('ファイルを参照して登録');
  const warning = await waitUntil(app, 'the disk-space warning', () =>
    document.querySelector('[data-testid="disk-space-warning"]')?.textContent);
  assert.match(warning, /取り込み予定ファイル数1 件/);
  assert.match(warning, /想定必要容量 \(サムネイル\)450 KB/);
  assert.match(warning, /現在の空き容量0 KB/);
  assert.equal(await app.inPage(() => document.activeElement?.textContent), '中止');
  await app.inPage(() => document.activeElement.click());
  await waitUntil(app, 'the run to end', () => !document.querySelector('[data-testid="progress-overlay"]'));
  const sent = await app.inPage(() => window.reelkeepTest.sentCommands());
  assert.ok(!sent.includes('add_video_files'), sent.join(', '));
  assert.equal((await app.invoke('get_videos')).length, before);
  assert.equal(await app.inPage(() => Boolean(document.querySelector('[data-testid="import-results-notice"]'))), false);
  assert.ok(existsSync(again));
});

// Registering whole folders from the real window: chosen with "Scan" or dropped on the window.
import assert from 'node:assert/strict';
import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { startApp } from './harness.mjs';
import { makeH264Clip, makeMp3 } from './media-fixtures.mjs';
import { reloadWith, waitUntil } from './page-helpers.mjs';
import { acknowledge, clickHeaderButton, libraryByTitle, readResultsNotice } from './registration-helpers.mjs';

let app;
let media;

before(async () => {
  app = await startApp();
  media = join(app.dataHome, 'media');
  // Clips of one length are the same bytes, which the duplicate check rightly reports: lengths differ.
  makeH264Clip(join(media, 'tree', 'sub', 'deep.mp4'), 2);
  makeMp3(join(media, 'tree', 'tone.mp3'));
  writeFileSync(join(media, 'tree', 'notes.txt'), 'not media');
  mkdirSync(join(media, 'empty', 'sub'), { recursive: true });
  writeFileSync(join(media, 'empty', 'sub', 'readme.txt'), 'nothing to register');
  makeH264Clip(join(media, 'dropped', 'drop.mp4'), 1);
  await reloadWith(app, { rkp_ffmpegPath: '/usr/bin/ffmpeg', rkp_useQuadThumbnail: 'false' });
  await waitUntil(app, 'ffmpeg validated', () => sessionStorage.getItem('rkp_ffmpegValid') === '1');
});
after(async () => {
  await app?.close();
});

test('"Scan" registers a folder tree; a folder without media files says so', async () => {
  await app.queueDialogAnswers([join(media, 'tree')]);
  await clickHeaderButton(app, 'フォルダを参照して登録');
  const notice = await readResultsNotice(app);
  // A file that is not media inside a chosen folder is not reported.
  assert.deepEqual(Object.keys(notice.sections), ['imported']);
  assert.deepEqual(notice.sections.imported, ['deep', 'tone']);
  await acknowledge(app, 'import-results-notice');
  assert.equal((await libraryByTitle(app)).tone.mediaType, 'audio');

  await app.queueDialogAnswers([join(media, 'empty')]);
  await clickHeaderButton(app, 'フォルダを参照して登録');
  const shown = await waitUntil(
    app,
    'the empty-folder notice',
    () => document.querySelector('[data-testid="empty-folder-path"]')?.textContent,
  );
  assert.equal(shown, join(media, 'empty'));
  await acknowledge(app, 'empty-folder-notice');
});

test('a folder dragged over the window shows the drop hint, and dropped registers its files', async () => {
  // The hint shows only while the folder rests over the window, which a busy machine's polling can miss.
  await app.inPage(() => {
    window.dropHintSeen = false;
    new MutationObserver((_, observer) => {
      if (!document.querySelector('[data-testid="drop-overlay"]')) return;
      observer.disconnect();
      window.dropHintSeen = true;
    }).observe(document.body, { subtree: true, childList: true });
  });
  await app.invoke('automation_synthesize_drop', { paths: [join(media, 'dropped')], x: 400, y: 400, dwellMs: 1500 });
  await waitUntil(app, 'the drop hint', () => window.dropHintSeen);
  const notice = await readResultsNotice(app);
  assert.deepEqual(notice.sections.imported, ['drop']);
  await acknowledge(app, 'import-results-notice');
  assert.ok((await libraryByTitle(app)).drop);
});

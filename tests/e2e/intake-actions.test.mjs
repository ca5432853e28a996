// The library views' intake actions in the real window: an image pasted from the clipboard as an item's
// thumbnail, a moved folder relinked, then counted and its new file imported from its badge, and the
// thumbnails of a selection made again with ffmpeg.
import assert from 'node:assert/strict';
import { mkdirSync, readFileSync, renameSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { freshDataHome, seedWithRkInvoke, startApp } from './harness.mjs';
import { isWebpBytes, makeH264Clip } from './media-fixtures.mjs';
import { answerAtBridge, clickText, reloadWith, waitUntil } from './page-helpers.mjs';
import { acknowledge, libraryByTitle, waitForRunsToEnd } from './registration-helpers.mjs';

let app;
let oldFolder;
let newFolder;
const byCss = (css) => app.driver.findElement({ css });

before(async () => {
  const dataHome = freshDataHome();
  oldFolder = join(dataHome, 'media', 'old', 'Clips');
  newFolder = join(dataHome, 'media', 'new', 'Clips');
  // Clips of different lengths, so that none is a duplicate of another.
  const clips = [makeH264Clip(join(oldFolder, 'a.mp4'), 1), makeH264Clip(join(oldFolder, 'b.mp4'), 2)];
  seedWithRkInvoke(dataHome, 'add_video_files', { paths: clips, useQuadThumbnail: false, hevcSupported: true });
  app = await startApp({ dataHome });
  await waitUntil(app, 'two cards', () => document.querySelectorAll('[id^="video-container-"]').length === 2);
  // The page's questions are answered yes, and its alerts kept for the test to read.
  await app.inPage(() => {
    window.confirm = () => true;
    window.alerts = [];
    window.alert = (text) => window.alerts.push(text);
  });
});
after(async () => {
  await app?.close();
});

test('an image on the clipboard becomes an item thumbnail from the card menu', async () => {
  const { a } = await libraryByTitle(app);
  // Writing the clipboard needs a click of its own.
  await app.inPage(() => {
    const button = document.createElement('button');
    button.id = 'write-clipboard';
    button.style.cssText = 'position:fixed;top:0;left:0;z-index:9999';
    button.textContent = 'write';
    button.onclick = () => {
      const canvas = document.createElement('canvas');
      canvas.width = 64;
      canvas.height = 48;
      const context = canvas.getContext('2d');
      context.fillStyle = '#3050ff';
      context.fillRect(0, 0, 64, 48);
      const png = new Promise((resolve) => canvas.toBlob(resolve, 'image/png'));
      navigator.clipboard.write([new ClipboardItem({ 'image/png': png })]).then(() => (window.clipboardWritten = true));
    };
    document.body.append(button);
  });
  await byCss('#write-clipboard').click();
  await waitUntil(app, 'the clipboard written', () => window.clipboardWritten);
  await app.inPage(() => document.getElementById('write-clipboard').remove());

  await app.driver
    .actions({ async: true })
    .contextClick(await byCss(`#video-container-${a.id} [data-video-drop]`))
    .perform();
  await waitUntil(app, 'the card menu', () => document.querySelector('[data-testid="item-context-menu"]'));
  await app.driver.findElement({ xpath: "//button[contains(., 'クリップボードの画像をサムネにする')]" }).click();

  const pasted = await waitUntil(
    app,
    'the custom thumbnail',
    (id) =>
      window.reelkeepTest
        .invoke('get_videos', {})
        .then((videos) => videos.find((v) => v.id === id && v.customThumbnail)),
    a.id,
  );
  assert.ok(isWebpBytes(readFileSync(pasted.thumbnailUrl)));
  assert.deepEqual(await app.inPage(() => window.alerts), []);
});

test('a moved folder is relinked from its tile; its badge counts the new file, which imports from it', async () => {
  mkdirSync(join(newFolder, '..'), { recursive: true });
  renameSync(oldFolder, newFolder);
  makeH264Clip(join(newFolder, 'c.mp4'), 3);

  await clickText(app, 'Folders', 'aside button');
  const oldTile = `[data-folder-drop="${oldFolder}"]`;
  await waitUntil(
    app,
    'the folder shown missing',
    (css) => document.querySelector(css)?.textContent.includes('リンク切れ'),
    oldTile,
  );
  await app.queueDialogAnswers([newFolder]);
  await app.inPage((css, folder) => document.querySelector(`${css} p[title="${folder}"]`).click(), oldTile, oldFolder);
  await waitUntil(
    app,
    'the relink reported',
    (text) => window.alerts.includes(text),
    `2 本の動画のパスを ${newFolder} に更新しました`,
  );
  const library = await libraryByTitle(app);
  assert.deepEqual([library.a.videoUrl, library.b.videoUrl], [join(newFolder, 'a.mp4'), join(newFolder, 'b.mp4')]);

  const newTile = `[data-folder-drop="${newFolder}"]`;
  await waitUntil(app, 'the tile at the new place', (css) => document.querySelector(css), newTile);
  await app.inPage(() => document.querySelector('button[title^="登録済み全フォルダをスキャン"]').click());
  const results = await waitUntil(
    app,
    'the scan results',
    () => document.querySelector('[data-testid="unregistered-scan-results"]')?.textContent,
  );
  assert.match(results, /1 個のフォルダで合計 1 件の未登録ファイルが見つかりました。/);
  await clickText(app, '閉じる', '[data-testid="unregistered-scan-results"] button');

  const badge = await waitUntil(
    app,
    'the badge',
    (css) => document.querySelector(`${css} button[title^="未登録ファイル"]`)?.textContent,
    newTile,
  );
  assert.equal(badge, '+1 未登録');
  await app.inPage((css) => document.querySelector(`${css} button[title^="未登録ファイル"]`).click(), newTile);
  const listed = await waitUntil(app, 'the new-files dialog', () => {
    const rows = [...document.querySelectorAll('[data-testid="new-files-dialog"] li')].map((row) => row.textContent);
    return rows.length > 0 && rows;
  });
  assert.deepEqual(listed, ['c.mp4']);
  await clickText(app, '取り込む (1)', '[data-testid="new-files-dialog"] button');
  await waitUntil(app, 'the import to start', () => !document.querySelector('[data-testid="new-files-dialog"]'));
  await waitForRunsToEnd(app);
  await waitUntil(app, 'the imported item', () =>
    window.reelkeepTest.invoke('get_videos', {}).then((videos) => videos.some((v) => v.title === 'c')),
  );
});

test('an item whose file was moved is relinked from its card; without a usable ffmpeg the path goes out as null', async () => {
  const moved = join(newFolder, '..', 'c moved.mp4');
  renameSync(join(newFolder, 'c.mp4'), moved);
  // The file dialog's answer is given at the bridge; the relink itself goes to the core as sent.
  await answerAtBridge(app, { dialog_open: moved }, ['relink_video']);
  await acknowledge(app, 'import-results-notice'); // of the import before
  await clickText(app, 'Videos', 'aside button');
  const { c } = await libraryByTitle(app);
  await app.driver.findElement({ css: `#video-container-${c.id} [data-video-drop]` }).click();
  const sent = await waitUntil(app, 'the relink', () => {
    const sent = window.bridgeArgs.relink_video;
    return sent.length > 0 && sent;
  });
  assert.deepEqual(sent, [{ videoId: c.id, newPath: moved, ffmpegPath: null }]);
  await waitUntil(
    app,
    'the item at its new place',
    (path) => window.reelkeepTest.invoke('get_videos', {}).then((videos) => videos.some((v) => v.videoUrl === path)),
    moved,
  );
});

test('with ffmpeg, the thumbnails of a selection are made again by one batch, the custom one included', async () => {
  await reloadWith(app, { rkp_ffmpegPath: '/usr/bin/ffmpeg' });
  await waitUntil(app, 'ffmpeg validated', () => sessionStorage.getItem('rkp_ffmpegValid') === '1');
  await waitUntil(app, 'three cards', () => document.querySelectorAll('[id^="video-container-"]').length === 3);
  const before = await libraryByTitle(app);
  assert.equal(before.a.customThumbnail, true);
  const pasted = readFileSync(before.a.thumbnailUrl);
  await app.inPage(() => window.reelkeepTest.clearSentCommands());
  // Every count the toolbar shows: the last one shows for a few seconds only, which a busy machine's
  // polling can miss.
  await app.inPage(() => {
    window.bulkCounts = new Set();
    const look = () => {
      for (const button of document.querySelectorAll('button[title="サムネイル生成"]'))
        window.bulkCounts.add(button.textContent);
    };
    new MutationObserver(look).observe(document.body, { subtree: true, childList: true, characterData: true });
  });

  await clickText(app, 'Batch thumbnail');
  await clickText(app, '全選択');
  await clickText(app, '選択したファイルのサムネイルを再生成');
  await clickText(app, '単一フレーム');
  await waitUntil(app, 'every item done', () => window.bulkCounts.has('3/3'));

  const after = await libraryByTitle(app);
  for (const title of ['a', 'b', 'c']) {
    assert.equal(after[title].customThumbnail, false, title);
    assert.ok(isWebpBytes(readFileSync(after[title].thumbnailUrl)), title);
  }
  assert.notDeepEqual(readFileSync(after.a.thumbnailUrl), pasted);
  const sent = await app.inPage(() => window.reelkeepTest.sentCommands());
  assert.deepEqual(
    sent.filter((name) => name.startsWith('regenerate_thumbnail')),
    ['regenerate_thumbnails'],
  );
});

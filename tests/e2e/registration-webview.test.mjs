// Registering files without an ffmpeg path: the web view measures each playable file and draws its
// thumbnail; a file it cannot decode gets the external player's placeholder.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { startApp } from './harness.mjs';
import { isWebpBytes, makeH264Clip, makeWebmWithoutDuration, makeWmv2Clip } from './media-fixtures.mjs';
import { clickHeaderButton, libraryByTitle, readResultsNotice } from './registration-helpers.mjs';

let app;
let media;

before(async () => {
  app = await startApp();
  media = join(app.dataHome, 'media');
  makeH264Clip(join(media, 'clip.mp4'));
  makeWebmWithoutDuration(join(media, 'live.webm'));
  makeWmv2Clip(join(media, 'old codec.wmv'));
});
after(async () => {
  await app?.close();
});

test('"Add" without ffmpeg measures and draws in the web view, and gives an undecodable file a placeholder', async () => {
  const paths = ['clip.mp4', 'live.webm', 'old codec.wmv'].map((name) => join(media, name));
  await app.queueDialogAnswers([paths]);
  await clickHeaderButton(app, 'ファイルを参照して登録');

  const { sections, texts } = await readResultsNotice(app);
  assert.deepEqual(sections.imported.sort(), ['clip', 'live']);
  assert.deepEqual(sections['external-only'], ['old codec.wmv']);
  assert.match(texts['external-only'], /外部プレーヤー: 未設定/);

  const videos = await libraryByTitle(app);
  assert.equal(videos.clip.duration, 3);
  assert.equal(videos.clip.resolution, '320x240');
  assert.equal(videos.live.resolution, '320x240');
  assert.ok(videos.live.duration >= 2, `live.webm lasts ${videos.live.duration} s`);
  for (const title of ['clip', 'live', 'old codec']) {
    assert.ok(isWebpBytes(readFileSync(videos[title].thumbnailUrl)), `${title} has a WebP thumbnail`);
  }
  assert.equal(videos['old codec'].needsExternalPlayer, true);
  assert.equal(videos['old codec'].duration, 0);
  assert.equal(videos['old codec'].resolution, '');
});

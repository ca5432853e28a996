// Registering files without an ffmpeg path: the web view measures each playable file and draws its
// thumbnail; a file it cannot decode gets the external player's placeholder.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { startApp } from './harness.mjs';
import {
  isWebpBytes,
  makeAv1Clip,
  makeH264Clip,
  makeSoundOnlyMp4,
  makeWebmWithoutDuration,
  makeWmv2Clip,
} from './media-fixtures.mjs';
import { clickHeaderButton, libraryByTitle, readResultsNotice } from './registration-helpers.mjs';

let app;
let media;

before(async () => {
  app = await startApp();
  media = join(app.dataHome, 'media');
  makeH264Clip(join(media, 'clip.mp4'));
  makeWebmWithoutDuration(join(media, 'live.webm'));
  makeWmv2Clip(join(media, 'old codec.wmv'));
  makeAv1Clip(join(media, 'av1.mp4'));
  makeSoundOnlyMp4(join(media, 'sound only.mp4'), 4);
});
after(async () => {
  await app?.close();
});

test('"Add" without ffmpeg measures and draws in the web view, and gives an undecodable file a placeholder', async () => {
  const names = ['clip.mp4', 'live.webm', 'old codec.wmv', 'av1.mp4', 'sound only.mp4'];
  const paths = names.map((name) => join(media, name));
  await app.queueDialogAnswers([paths]);
  await clickHeaderButton(app, 'ファイルを参照して登録');

  const { sections, texts } = await readResultsNotice(app);
  // AV1 plays here (GStreamer's AV1 decoder comes with the bad plugins), and the codec line says so.
  assert.deepEqual(sections.imported.sort(), ['av1', 'clip', 'live']);
  // A video file without a picture is not played in the app, though the web view plays its sound.
  assert.deepEqual(sections['external-only'].sort(), ['old codec.wmv', 'sound only.mp4']);
  assert.match(texts['external-only'], /外部プレーヤー: 未設定/);
  assert.match(texts['external-only'], /このPCの対応状況: HEVC 対応 ✓ \/ AV1 対応 ✓/);

  const videos = await libraryByTitle(app);
  assert.equal(videos.clip.duration, 3);
  assert.equal(videos.clip.resolution, '320x240');
  assert.equal(videos.live.resolution, '320x240');
  assert.equal(videos.av1.resolution, '320x240');
  assert.ok(videos.live.duration >= 2, `live.webm lasts ${videos.live.duration} s`);
  for (const title of ['clip', 'live', 'av1', 'old codec']) {
    assert.ok(isWebpBytes(readFileSync(videos[title].thumbnailUrl)), `${title} has a WebP thumbnail`);
  }
  assert.equal(videos['old codec'].needsExternalPlayer, true);
  assert.equal(videos['old codec'].duration, 0);
  assert.equal(videos['old codec'].resolution, '');
});

// Registering files without an ffmpeg path: the web view measures each playable file and draws its
// thumbnail; a file it cannot decode gets the external player's placeholder.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { startApp } from './harness.mjs';
import { isWebpBytes, makeH264Clip, makeWebmWithoutDuration, makeWmv2Clip } from './media-fixtures.mjs';
import { waitUntil } from './page-helpers.mjs';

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
  await app.inPage(() => document.querySelector('button[title="ファイルを参照して登録"]').click());

  // The notice opens with the first list and grows until the run ends.
  const notice = await waitUntil(app, 'the run to end with its notice', () => {
    const element = document.querySelector('[data-testid="import-results-notice"]');
    const running = document.querySelector('[data-testid="progress-overlay"]');
    return !running && element && [...element.querySelectorAll('section')].map((s) => [s.dataset.section, s.textContent]);
  });
  const sections = Object.fromEntries(notice);
  assert.match(sections.imported, /clip/);
  assert.match(sections.imported, /live/);
  assert.match(sections['external-only'], /old codec\.wmv/);
  assert.match(sections['external-only'], /外部プレーヤー: 未設定/);

  const videos = Object.fromEntries((await app.invoke('get_videos')).map((video) => [video.title, video]));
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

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
import { acknowledge, clickHeaderButton, libraryByTitle, readResultsNotice } from './registration-helpers.mjs';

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
  await acknowledge(app, 'import-results-notice');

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

/** Records each state the progress panel shows: its title, count and file line. */
function recordPanel(app) {
  return app.inPage(() => {
    window.panelSeen = [];
    const text = (id) => document.querySelector(`[data-testid="${id}"]`)?.textContent ?? '';
    new MutationObserver(() => {
      if (!document.querySelector('[data-testid="progress-overlay"]')) return;
      const state = { title: text('progress-title'), count: text('progress-count'), file: text('progress-file') };
      const last = window.panelSeen.at(-1);
      if (!last || JSON.stringify(last) !== JSON.stringify(state)) window.panelSeen.push(state);
    }).observe(document.body, { subtree: true, childList: true, characterData: true });
  });
}

test('the panel takes the files tested and measured side by side one at a time, in the order of the paths', async () => {
  const names = ['c1.mp4', 'c2.mp4', 'c3.mp4', 'c4.mp4', 'c5.wmv', 'c6.mp4', 'c7.mp4', 'c8.mp4'];
  const paths = names.map((name) => join(media, 'order', name));
  for (const path of paths) (path.endsWith('.wmv') ? makeWmv2Clip : makeH264Clip)(path, 1);
  const playable = names.filter((name) => name.endsWith('.mp4'));
  await recordPanel(app);
  await app.queueDialogAnswers([paths]);
  await clickHeaderButton(app, 'ファイルを参照して登録');
  await readResultsNotice(app);
  await acknowledge(app, 'import-results-notice');
  const videos = await libraryByTitle(app);
  const external = names.map((name) => videos[name.replace(/\.\w+$/, '')]?.needsExternalPlayer);
  assert.deepEqual(
    external,
    names.map((name) => name.endsWith('.wmv')),
  );

  const seen = await app.inPage(() => window.panelSeen);
  const shown = seen.map(({ title, count, file }) => `${title} ${count} ${file}`).join('\n');
  const place = ({ count }) => Number(count.split(' / ')[0]);
  const tests = seen.filter(({ file }) => file.startsWith('再生可否を確認中: '));
  assert.equal(`${tests[0].count} ${tests[0].file}`, '1 / 8 再生可否を確認中: c1.mp4', shown);
  for (const [at, state] of tests.entries()) {
    assert.equal(state.file, `再生可否を確認中: ${names[place(state) - 1]}`, shown);
    if (at > 0) assert.ok(place(state) >= place(tests[at - 1]), shown);
  }
  // Each file's thumbnail, then its adding: one step after another, never back.
  const steps = seen.filter(({ count, file }) => count.endsWith(' / 7') && playable.includes(file));
  const step = (state) => place(state) * 2 + (state.title === 'サムネイル生成中...' ? 0 : 1);
  const first = `${steps[0].title} ${steps[0].count} ${steps[0].file}`;
  assert.equal(first, 'サムネイル生成中... 1 / 7 c1.mp4', shown);
  for (const [at, state] of steps.entries()) {
    assert.equal(state.file, playable[place(state) - 1], shown);
    if (at > 0) assert.ok(step(state) >= step(steps[at - 1]), shown);
  }
});

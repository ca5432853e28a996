// The codec line of the results notice says what the web view really decodes: with its AV1
// decoders taken away, AV1 is reported unsupported and an AV1 file is registered for the external
// player, while HEVC stays supported and an H.264 file plays in the app.
import assert from 'node:assert/strict';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { startApp } from './harness.mjs';
import { makeAv1Clip, makeH264Clip } from './media-fixtures.mjs';
import { clickHeaderButton, readResultsNotice } from './registration-helpers.mjs';

let app;
let media;

before(async () => {
  // Every element that could decode AV1 here, shut out as on a machine without them.
  process.env.GST_PLUGIN_FEATURE_RANK =
    'av1dec:NONE,avdec_av1:NONE,avdec_libdav1d:NONE,avdec_libaom-av1:NONE,dav1ddec:NONE';
  try {
    app = await startApp();
  } finally {
    delete process.env.GST_PLUGIN_FEATURE_RANK;
  }
  media = join(app.dataHome, 'media');
  makeH264Clip(join(media, 'h264 clip.mp4'));
  makeAv1Clip(join(media, 'av1 clip.mp4'));
});
after(async () => {
  await app?.close();
});

test('without an AV1 decoder, AV1 is reported unsupported and its file goes to the external player', async () => {
  await app.queueDialogAnswers([['h264 clip.mp4', 'av1 clip.mp4'].map((name) => join(media, name))]);
  await clickHeaderButton(app, 'ファイルを参照して登録');

  const { sections, texts } = await readResultsNotice(app);
  assert.deepEqual(sections.imported, ['h264 clip']);
  assert.deepEqual(sections['external-only'], ['av1 clip.mp4']);
  assert.match(texts['external-only'], /このPCの対応状況: HEVC 対応 ✓ \/ AV1 未対応/);
});

// Four-frame thumbnails drawn by the web view (no ffmpeg): every cell holds its frame, sharp over its
// blurred copy, also for a full-HD clip, whose frames this web view can draw only a while after "seeked".
import assert from 'node:assert/strict';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { startApp } from './harness.mjs';
import { makeFullHdClip } from './media-fixtures.mjs';
import { reloadWith } from './page-helpers.mjs';
import { clickHeaderButton, libraryByTitle, readResultsNotice } from './registration-helpers.mjs';

let app;
let media;

before(async () => {
  app = await startApp();
  media = join(app.dataHome, 'media');
  await reloadWith(app, { rkp_useQuadThumbnail: 'true' });
});
after(async () => {
  await app?.close();
});

/**
 * Per cell of a 480x272 four-frame thumbnail: the share of its pixels that are opaque, and how sharp
 * its middle is (the mean difference between neighbouring pixels; a blurred copy alone has almost none).
 */
function readCells(app, path) {
  return app.inPage(async (path) => {
    const image = new Image();
    image.crossOrigin = 'anonymous';
    image.src = `${window.reelkeepTest.mediaUrl(path)}?t=${Date.now()}`;
    await image.decode();
    const canvas = document.createElement('canvas');
    canvas.width = 480;
    canvas.height = 272;
    const context = canvas.getContext('2d', { willReadFrequently: true });
    context.drawImage(image, 0, 0);
    const cells = [];
    for (const [x, y] of [
      [0, 0],
      [240, 0],
      [0, 136],
      [240, 136],
    ]) {
      const { data } = context.getImageData(x, y, 240, 136);
      let opaque = 0;
      let difference = 0;
      let compared = 0;
      for (let row = 0; row < 136; row++) {
        for (let column = 0; column < 240; column++) {
          const at = (row * 240 + column) * 4;
          if (data[at + 3] === 255) opaque++;
          if (row >= 34 && row < 102 && column >= 60 && column < 179) {
            difference += Math.abs(data[at] - data[at + 4]) + Math.abs(data[at + 1] - data[at + 5]);
            compared++;
          }
        }
      }
      cells.push({ opaque: opaque / (240 * 136), sharpness: difference / compared });
    }
    return cells;
  }, path);
}

test('a full-HD clip registered without ffmpeg gets all four frames, each sharp over its blurred copy', async () => {
  const clips = [makeFullHdClip(join(media, 'a.mp4'))];
  await app.queueDialogAnswers([clips]);
  await clickHeaderButton(app, 'ファイルを参照して登録');
  const { sections } = await readResultsNotice(app);
  assert.deepEqual(sections.imported, ['a']);

  const { a } = await libraryByTitle(app);
  const cells = await readCells(app, a.thumbnailUrl);
  // Drawn whole, each cell is opaque to its edges, and its middle as sharp as the pattern (about 10).
  assert.deepEqual(
    cells.map(({ opaque, sharpness }) => ({ opaque, sharp: sharpness > 4 })),
    Array(4).fill({ opaque: 1, sharp: true }),
    JSON.stringify(cells),
  );
});

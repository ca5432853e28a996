// Files dropped on targets in the real window, through the shell's drop path: an image resting on a tag
// tile becomes its card image, a program dropped on the ffmpeg field becomes the ffmpeg path.
import assert from 'node:assert/strict';
import { chmodSync, copyFileSync, existsSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { freshDataHome, startApp } from './harness.mjs';
import { seedLibrary } from './library-seed.mjs';
import { isWebpBytes, makePng } from './media-fixtures.mjs';
import { clickText, waitUntil } from './page-helpers.mjs';

let app;
let files;

before(async () => {
  const dataHome = freshDataHome();
  files = join(dataHome, 'files');
  makePng(join(files, 'cover.png'));
  seedLibrary(dataHome, { tags: [{ id: 't-live', name: 'Live', category: 'genre' }] });
  app = await startApp({ dataHome });
});
after(async () => {
  await app?.close();
});

/** The middle of the first element matching `css`, in the page's pixels. */
function middleOf(css) {
  return app.inPage((selector) => {
    const box = document.querySelector(selector).getBoundingClientRect();
    return { x: Math.round(box.x + box.width / 2), y: Math.round(box.y + box.height / 2) };
  }, css);
}

async function dropOn(css, paths, dwellMs) {
  const { x, y } = await middleOf(css);
  await app.invoke('automation_synthesize_drop', { paths, x, y, dwellMs });
}

test('an image resting on a tag tile becomes its card image; one dropped at once does nothing', async () => {
  await clickText(app, 'Categories', 'aside button');
  const tile = '[data-tag-drop]:not(aside *)';
  await waitUntil(app, 'the tag tile', (css) => document.querySelector(css), tile);

  const id = 't-live';
  await dropOn(tile, [join(files, 'cover.png')], 0);
  await new Promise((done) => setTimeout(done, 500));
  assert.equal((await app.invoke('get_tags'))[0].representativeThumbnail, null, 'a drop without a rest is ignored');

  await dropOn(tile, [join(files, 'cover.png')], 450);
  const card = await waitUntil(app, 'the card image', (tagId) =>
    window.reelkeepTest.invoke('get_tags', {}).then((tags) => tags.find((t) => t.id === tagId)?.representativeThumbnail), id);
  assert.ok(card.startsWith(join(app.dataFolder, 'card_thumbnails')), card);
  assert.ok(isWebpBytes(readFileSync(card)));
  await waitUntil(app, 'the tile showing it', (css) => document.querySelector(`${css} img`)?.src.includes('card_thumbnails'), tile);
});

test('the image hint is one centred pill on one line, inside a tag tile of every size', async () => {
  await clickText(app, 'Categories', 'aside button');
  const tile = '[data-tag-drop]:not(aside *)';
  for (const size of ['S', 'M', 'L', 'LL']) {
    await clickText(app, size, 'header button');
    // The drop goes to the tile's middle, so the tiles of the new size must be at rest first.
    await waitUntil(app, 'the tiles at rest', (css) => {
      const moving = document.getAnimations().some((a) => a.playState === 'running' && a.effect?.getTiming().iterations !== Infinity);
      const width = document.querySelector(css)?.getBoundingClientRect().width;
      const settled = !moving && width && width === window.lastTileWidth;
      window.lastTileWidth = width;
      return settled;
    }, tile);
    // Measured as soon as the hint is laid over the tile.
    await app.inPage(() => {
      window.hintSeen = null;
      new MutationObserver((_, observer) => {
        const hint = document.querySelector('[data-image-drop-overlay]');
        if (!hint) return;
        observer.disconnect();
        const label = hint.firstElementChild;
        const text = document.createRange();
        text.selectNodeContents(label);
        const box = label.getBoundingClientRect();
        const area = hint.getBoundingClientRect();
        window.hintSeen = {
          lines: text.getClientRects().length,
          pill: parseFloat(getComputedStyle(label).borderTopLeftRadius) >= box.height / 2,
          inside: box.left >= area.left && box.right <= area.right && box.top >= area.top && box.bottom <= area.bottom,
          centred:
            Math.abs(box.left + box.right - area.left - area.right) <= 1 &&
            Math.abs(box.top + box.bottom - area.top - area.bottom) <= 1,
        };
      }).observe(document.body, { subtree: true, childList: true });
    });
    // The hint shows once the image has rested on the tile for the drop's dwell time.
    await dropOn(tile, [join(files, 'cover.png')], 1000);
    const seen = await waitUntil(app, `the hint at ${size}`, () => window.hintSeen);
    assert.deepEqual(seen, { lines: 1, pill: true, inside: true, centred: true }, size);
    await waitUntil(app, 'the drop', () => !document.querySelector('[data-image-drop-overlay], [data-drop-ring]'));
  }
});

test('a program dropped on the ffmpeg field becomes the ffmpeg path and validates; a document does not', async () => {
  const program = join(files, 'ffmpeg-build');
  copyFileSync('/usr/bin/ffmpeg', program);
  chmodSync(program, 0o755);
  const notes = join(files, 'ffmpeg.exe');
  writeFileSync(notes, 'a document, not a program');
  chmodSync(notes, 0o644);
  assert.ok(existsSync(program));

  await app.inPage(() => document.querySelector('button[title="Settings"]').click());
  // The tool-path fields show only while their section is open.
  await clickText(app, 'FFmpeg / 外部プレーヤーPATH入力', 'button span');
  const field = '[data-exec-drop="ffmpeg"]';
  await waitUntil(app, 'the ffmpeg field', (css) => document.querySelector(css), field);

  await dropOn(field, [notes], 0);
  await new Promise((done) => setTimeout(done, 1000));
  assert.equal(await app.inPage(() => localStorage.getItem('rkp_ffmpegPath')), null, 'a document is never taken');

  await dropOn(field, [program, notes], 0);
  await new Promise((done) => setTimeout(done, 500));
  assert.equal(await app.inPage(() => localStorage.getItem('rkp_ffmpegPath')), null, 'two files are never taken');

  await dropOn(field, [program], 0);
  await waitUntil(app, 'the path stored and validated', (path) =>
    localStorage.getItem('rkp_ffmpegPath') === path && sessionStorage.getItem('rkp_ffmpegValid') === '1', program);
  assert.equal(await app.inPage((css) => document.querySelector(`${css} input`).value, field), program, 'the field shows it');
});

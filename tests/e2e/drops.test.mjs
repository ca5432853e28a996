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

/**
 * How long a resting image stays before its drop: well past the page's 400 ms. The page measures the
 * rest between the drag's arrival and the drop as they reach it, and a busy page can take in the
 * arrival late and the drop at once.
 */
const restMs = 2_000;

async function dropOn(css, paths, dwellMs) {
  const { x, y } = await middleOf(css);
  await app.invoke('automation_synthesize_drop', { paths, x, y, dwellMs });
}

test('an image resting on a tag tile becomes its card image; one dropped at once does nothing', async () => {
  await clickText(app, 'Categories', 'aside button');
  const tile = '[data-tag-drop]:not(aside *)';
  await waitUntil(app, 'the tag tile', (css) => document.querySelector(css), tile);

  const id = 't-live';
  await app.inPage(() => window.reelkeepTest.clearSentCommands());
  await dropOn(tile, [join(files, 'cover.png')], 0);
  await dropOn(tile, [join(files, 'cover.png')], restMs);
  const card = await waitUntil(
    app,
    'the card image',
    (tagId) =>
      window.reelkeepTest
        .invoke('get_tags', {})
        .then((tags) => tags.find((t) => t.id === tagId)?.representativeThumbnail),
    id,
  );
  assert.ok(card.startsWith(join(app.dataFolder, 'card_thumbnails')), card);
  assert.ok(isWebpBytes(readFileSync(card)));
  // The drops reach the page in their order: by now the first has been handled, and was ignored.
  const sent = await app.inPage(() => window.reelkeepTest.sentCommands());
  assert.deepEqual(
    sent.filter((name) => name === 'set_tag_thumbnail'),
    ['set_tag_thumbnail'],
    'a drop without a rest is ignored',
  );
  await waitUntil(
    app,
    'the tile showing it',
    (css) => document.querySelector(`${css} img`)?.src.includes('card_thumbnails'),
    tile,
  );
});

test('the image hint is one centred pill on one line, inside a tag tile of every size', async () => {
  await clickText(app, 'Categories', 'aside button');
  const tile = '[data-tag-drop]:not(aside *)';
  for (const size of ['S', 'M', 'L', 'LL']) {
    await clickText(app, size, 'header button');
    // The drop goes to the tile's middle, so the tiles of the new size must be at rest first.
    await waitUntil(
      app,
      'the tiles at rest',
      (css) => {
        const moving = document
          .getAnimations()
          .some((a) => a.playState === 'running' && a.effect?.getTiming().iterations !== Infinity);
        const width = document.querySelector(css)?.getBoundingClientRect().width;
        const settled = !moving && width && width === window.lastTileWidth;
        window.lastTileWidth = width;
        return settled;
      },
      tile,
    );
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
    await dropOn(tile, [join(files, 'cover.png')], restMs);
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

  // Every ffmpeg path the page stores, as it stores it.
  await app.inPage(() => {
    window.storedFfmpegPaths = [];
    const setItem = Storage.prototype.setItem;
    Storage.prototype.setItem = function (key, value) {
      if (this === localStorage && key === 'rkp_ffmpegPath') window.storedFfmpegPaths.push(value);
      return setItem.call(this, key, value);
    };
  });
  await dropOn(field, [notes], 0);
  await dropOn(field, [program, notes], 0);
  await dropOn(field, [program], 0);
  await waitUntil(
    app,
    'the path stored and validated',
    (path) => localStorage.getItem('rkp_ffmpegPath') === path && sessionStorage.getItem('rkp_ffmpegValid') === '1',
    program,
  );
  // The drops reach the page, and their answers from the core come back, in their order: by now the
  // first two have been handled. A document, and two files, are never taken.
  assert.deepEqual(await app.inPage(() => window.storedFfmpegPaths), [program]);
  assert.equal(
    await app.inPage((css) => document.querySelector(`${css} input`).value, field),
    program,
    'the field shows it',
  );
});

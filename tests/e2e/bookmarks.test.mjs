// Scene bookmarks in the real window: "b" stores a WebP of the frame in browser storage, kept across a
// restart; a full storage undoes the mark and says so; the strip jumps and deletes; the frame menu marks.
import assert from 'node:assert/strict';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';
import { freshDataHome, startApp } from './harness.mjs';
import { seedLibrary } from './library-seed.mjs';
import { makeH264Clip } from './media-fixtures.mjs';
import { acceptAlert, waitUntil } from './page-helpers.mjs';
import { byCss, openPlayingItem } from './player-helpers.mjs';

const byXpath = (app, xpath) => app.driver.findElement({ xpath });
const press = (app, ...keys) =>
  app.driver
    .actions({ async: true })
    .sendKeys(...keys)
    .perform();

describe('scene bookmarks', () => {
  let app;
  let dataHome;
  before(async () => {
    dataHome = freshDataHome();
    seedLibrary(dataHome, {
      videos: [
        {
          id: 'm',
          title: 'Marked',
          path: makeH264Clip(join(dataHome, 'm.mp4'), 20),
          duration: 20,
          resolution: '320x240',
        },
      ],
    });
    app = await startApp({ dataHome });
  });
  after(() => app?.close());

  const storedMarks = () => app.inPage(() => JSON.parse(localStorage.getItem('rkp_bookmarks_m') ?? '[]'));

  it('"b" stores a 480x272 WebP of the frame, kept across a restart', async () => {
    await openPlayingItem(app, 'm');
    await waitUntil(app, 'a frame', () => document.querySelector('[data-testid="player-media"]').readyState >= 2);
    await press(app, 'B');
    await press(app, 'b');
    const [mark] = await waitUntil(app, 'one mark stored', () => {
      const list = JSON.parse(localStorage.getItem('rkp_bookmarks_m') ?? '[]');
      return list.length > 0 && list;
    });
    assert.deepEqual(Object.keys(mark), ['id', 'time', 'thumbnail']);
    assert.match(mark.id, /^bm_\d{13}$/);
    const picture = await app.inPage(async (url) => {
      const bytes = new Uint8Array(await (await fetch(url)).arrayBuffer());
      const bitmap = await createImageBitmap(new Blob([bytes], { type: 'image/webp' }));
      return {
        head: String.fromCharCode(...bytes.subarray(0, 4), ...bytes.subarray(8, 12)),
        size: [bitmap.width, bitmap.height],
      };
    }, mark.thumbnail);
    assert.deepEqual(picture, { head: 'RIFFWEBP', size: [480, 272] });
    assert.ok(mark.thumbnail.startsWith('data:image/webp;base64,'));

    await app.close();
    app = await startApp({ dataHome });
    await openPlayingItem(app, 'm');
    assert.equal(
      await waitUntil(app, 'the strip', () => document.querySelector('[data-testid="bookmark-strip"] h3')?.textContent),
      'Bookmark Scenes(1)',
    );
    assert.deepEqual(await storedMarks(), [mark]);
  });

  it('undoes a mark the full storage refuses, and says so', async () => {
    // Browser storage holds about 5 MB per origin: fill it until it takes no more.
    await app.inPage(() => {
      let at = 0;
      for (let size = 1 << 20; size >= 256; size >>= 1) {
        for (;;) {
          try {
            localStorage.setItem(`filler_${at}`, 'x'.repeat(size));
            at += 1;
          } catch {
            break;
          }
        }
      }
    });
    const before = await storedMarks();
    await press(app, 'b');
    assert.match(await acceptAlert(app), /^ブックマークを保存できませんでした: /);
    assert.deepEqual(await storedMarks(), before);
    assert.equal(await app.inPage(() => document.querySelectorAll('[data-bookmark-id]').length), before.length);
    await app.inPage(() => {
      for (const key of Object.keys(localStorage)) if (key.startsWith('filler_')) localStorage.removeItem(key);
    });
  });

  it('jumps to a mark and deletes it, leaving "[]"', async () => {
    await byCss(app, '[data-testid="play-pause"]').click();
    await waitUntil(app, 'paused', () => document.querySelector('[data-testid="player-media"]').paused);
    const [mark] = await storedMarks();
    await byCss(app, `[data-bookmark-id="${mark.id}"]`).click();
    await waitUntil(
      app,
      'playing from the mark',
      (time) => {
        const element = document.querySelector('[data-testid="player-media"]');
        return !element.paused && element.currentTime >= time;
      },
      mark.time,
    );
    await app.driver
      .actions({ async: true })
      .move({ origin: await byCss(app, `[data-bookmark-id="${mark.id}"]`) })
      .perform();
    await byCss(app, `[data-bookmark-id="${mark.id}"] button[title="ブックマークを削除"]`).click();
    await waitUntil(app, 'the strip gone', () => document.querySelector('[data-testid="bookmark-strip"]') === null);
    assert.equal(await app.inPage(() => localStorage.getItem('rkp_bookmarks_m')), '[]');
  });

  it('marks the scene from the frame menu, which opens at the pointer', async () => {
    const media = await byCss(app, '[data-testid="player-media"]');
    await app.driver.actions({ async: true }).contextClick(media).perform();
    const rect = await media.getRect();
    const menu = await waitUntil(app, 'the frame menu', () => {
      const box = document.querySelector('[data-testid="frame-menu"]')?.getBoundingClientRect();
      return box && { left: box.left, top: box.top };
    });
    // The pointer is at the centre of the picture.
    assert.ok(
      Math.abs(menu.left - (rect.x + rect.width / 2)) <= 1 && Math.abs(menu.top - (rect.y + rect.height / 2)) <= 1,
      JSON.stringify({ menu, rect }),
    );
    await byXpath(app, "//button[contains(., 'このシーンを Bookmark Scenes に追加')]").click();
    await waitUntil(app, 'one mark', () => document.querySelectorAll('[data-bookmark-id]').length === 1);
    assert.equal(await app.inPage(() => document.querySelector('[data-testid="frame-menu"]')), null);
  });

  it('keeps each frame menu entry on one line and the whole menu inside the window at every corner', async () => {
    for (const corner of [
      [0, 0],
      [1, 0],
      [0, 1],
      [1, 1],
    ]) {
      const seen = await app.inPage(async ([right, bottom]) => {
        const x = right ? innerWidth - 1 : 0;
        const y = bottom ? innerHeight - 1 : 0;
        const media = document.querySelector('[data-testid="player-media"]');
        media.dispatchEvent(new MouseEvent('contextmenu', { bubbles: true, cancelable: true, clientX: x, clientY: y }));
        await new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done)));
        const menu = document.querySelector('[data-testid="frame-menu"]');
        const box = menu.getBoundingClientRect();
        const lines = [...menu.querySelectorAll('button')].map((button) => {
          const text = document.createRange();
          text.selectNodeContents(button.lastChild);
          return text.getClientRects().length;
        });
        const inside = box.left >= 0 && box.top >= 0 && box.right <= innerWidth && box.bottom <= innerHeight;
        menu.parentElement.click();
        return { lines, inside };
      }, corner);
      assert.deepEqual(seen, { lines: [1, 1], inside: true }, `corner ${corner}`);
    }
  });
});

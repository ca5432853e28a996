import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';
import { Origin } from 'selenium-webdriver';
import { freshDataHome, startApp } from './harness.mjs';
import { dragOntoWhenOver, reloadWith, waitUntil } from './page-helpers.mjs';
import { seedLibrary, seedManyItems } from './library-seed.mjs';

const tags = [
  { id: 't-live', name: 'Live', category: 'genre' },
  { id: 't-calm', name: 'Calm', category: 'mood' },
];

function makeThumbnail(dataHome) {
  const path = join(dataHome, 'thumb.png');
  execFileSync('ffmpeg', ['-v', 'error', '-f', 'lavfi', '-i', 'color=red:s=320x180', '-frames:v', '1', '-y', path]);
  return path;
}

function seededLibrary() {
  const dataHome = freshDataHome();
  const thumbnail = makeThumbnail(dataHome);
  seedLibrary(dataHome, {
    tags,
    videos: [
      {
        id: 'a',
        title: 'Alpha concert',
        duration: 65,
        thumbnail,
        resolution: '1920x1080',
        rating: 2,
        tags: ['t-live'],
      },
      { id: 'b', title: 'Beta walk', duration: 3661, thumbnail, resolution: '1280x720', rating: -1 },
      { id: 'c', title: 'Gamma rain', duration: 59, thumbnail, resolution: '640x360', fileSize: 1_572_864 },
      { id: 'd', title: 'Delta sea', duration: 10, thumbnail, resolution: '3840x2160' },
    ],
    playlists: [{ id: 'p1', name: 'Road', videoIds: ['a', 'b', 'c', 'd'] }],
  });
  return dataHome;
}

/** Texts of each item container, keyed by item id. */
const itemTexts = (app) =>
  app.inPage(() =>
    Object.fromEntries(
      [...document.querySelectorAll('[id^="video-container-"]')].map((el) => [el.id.slice(16), el.textContent]),
    ),
  );

/**
 * Presses at the centre of `from`, moves in steps (so the 5 px threshold is passed) and releases where the
 * centre of `to` stood when the drag began: in a sortable list the items make room for the dragged one
 * meanwhile, and a user drops where the target was, not where its moving picture is at some instant.
 */
async function dragOnto(app, from, to) {
  const { x, y, width, height } = await to.getRect();
  const target = { origin: Origin.VIEWPORT, x: Math.round(x + width / 2), y: Math.round(y + height / 2) };
  const actions = app.driver.actions({ async: true });
  await actions.move({ origin: from }).press().move({ origin: from, x: 8, y: 8, duration: 100 }).perform();
  // Pauses let the drag measure its drop targets after it starts, and see the pointer over one before the
  // release, however busy the machine is.
  await actions
    .pause(500)
    .move({ ...target, x: target.x + 2, y: target.y + 2, duration: 400 })
    .move({ ...target, duration: 200 })
    .pause(500)
    .release()
    .perform();
  await actions.clear();
}

const byCss = (app, css) => app.driver.findElement({ css });
const byXpath = (app, xpath) => app.driver.findElement({ xpath });

describe('videos view on a seeded library', () => {
  let dataHome;
  let app;
  before(async () => {
    dataHome = seededLibrary();
    app = await startApp({ dataHome });
    await waitUntil(app, 'four cards', () => document.querySelectorAll('[data-grid-item]').length === 4);
  });
  after(() => app?.close());

  it('shows title, duration, resolution, rating and tags on cards and rows', async () => {
    const cards = await itemTexts(app);
    for (const expected of ['Alpha concert', '1:05', '1080p', '+2', 'Live'])
      assert.ok(cards.a.includes(expected), cards.a);
    assert.match(cards.b, /1:01:01/);
    assert.match(cards.b, /720p/);
    assert.match(cards.b, /-1/);
    assert.match(cards.d, /4K/);
    assert.match(cards.c, /No tags/);

    await reloadWith(app, { rkp_thumbnailSize: 'detail' });
    await waitUntil(app, 'four rows', () => document.querySelectorAll('[data-list-item]').length === 4);
    const rows = await itemTexts(app);
    assert.match(rows.a, /Alpha concert/);
    assert.match(rows.a, /1920x1080/);
    assert.match(rows.a, /1:05/);
    assert.match(rows.a, /\+2/);
    assert.match(rows.a, /Live/);
    assert.match(rows.c, /1\.5 MB/);
    await reloadWith(app, { rkp_thumbnailSize: 'medium' });
  });

  it('loads thumbnails through the media server', async () => {
    const images = await waitUntil(app, 'loaded thumbnails', () => {
      const all = [...document.querySelectorAll('[data-grid-item] img')];
      return all.length === 4 && all.every((img) => img.complete && img.naturalWidth === 320)
        ? all.map((img) => img.src)
        : null;
    });
    const base = await app.inPage(() => window.__reelkeepMediaBase);
    assert.match(base, /^http:\/\/127\.0\.0\.1:\d+\//);
    for (const src of images) assert.ok(src.startsWith(base), src);
  });

  it('tags several selected items at once', async () => {
    await reloadWith(app, { rkp_collapsed_categories: '[]' });
    await waitUntil(app, 'cards', () => document.querySelectorAll('[data-grid-item]').length === 4);
    // The row's buttons show while the pointer is over it.
    await app.driver
      .actions({ async: true })
      .move({ origin: await byXpath(app, "//*[text()='Calm']") })
      .perform();
    await byXpath(
      app,
      "//*[text()='Calm']/ancestor::*[.//*[@title='タグを一括付与']][1]//*[@title='タグを一括付与']",
    ).click();
    await byCss(app, '#video-container-b [data-video-drop]').click();
    await byCss(app, '#video-container-d [data-video-drop]').click();
    assert.match(await byCss(app, '[data-testid="selection-count"]').getText(), /^2 本選択中/);
    await byXpath(app, "//button[contains(., 'タグ「Calm」を選択ファイルに付与')]").click();
    await waitUntil(app, 'the tag on b and d', async () => {
      const videos = await window.reelkeepTest.invoke('get_videos', {});
      const tagged = videos
        .filter((v) => v.tags.some((t) => t.id === 't-calm'))
        .map((v) => v.id)
        .sort();
      return tagged.join() === 'b,d';
    });
    await waitUntil(app, 'the tag shown on the card', () =>
      document.querySelector('#video-container-d')?.textContent.includes('Calm'),
    );
  });

  it('tags a card when a tag is dragged onto it', async () => {
    const tagRow = await byXpath(
      app,
      "//*[@title='タグを一括付与']/ancestor::*[.//*[text()='Live']][1]//*[text()='Live']",
    );
    await dragOntoWhenOver(app, tagRow, await byCss(app, '#video-container-c [data-video-drop]'), () =>
      document.querySelector('#video-container-c').textContent.includes('タグを追加'),
    );
    await waitUntil(app, 'Live on c', async () => {
      const videos = await window.reelkeepTest.invoke('get_videos', {});
      return videos.find((v) => v.id === 'c')?.tags.some((t) => t.id === 't-live');
    });
  });

  it('keeps each entry of an item menu in a playlist on one line and the whole menu inside the window at every corner', async () => {
    await byXpath(app, "//aside//button[contains(., 'Playlists')]").click();
    await waitUntil(app, 'the sidebar playlist', () =>
      [...document.querySelectorAll('aside *')].some((el) => el.textContent === 'Road'),
    );
    await byXpath(app, "//aside//*[text()='Road']").click();
    await waitUntil(app, 'the playlist cards', () => document.querySelectorAll('[data-grid-item]').length === 4);
    for (const corner of [
      [0, 0],
      [1, 0],
      [0, 1],
      [1, 1],
    ]) {
      const seen = await app.inPage(async ([right, bottom]) => {
        const card = document.querySelector('#video-container-a [data-video-drop]');
        const clientX = right ? innerWidth - 1 : 0;
        const clientY = bottom ? innerHeight - 1 : 0;
        card.dispatchEvent(new MouseEvent('contextmenu', { bubbles: true, cancelable: true, clientX, clientY }));
        await new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done)));
        const menu = document.querySelector('[data-testid="item-context-menu"]');
        const box = menu.getBoundingClientRect();
        const entries = [...menu.querySelectorAll('button')].map((button) => {
          const text = document.createRange();
          text.selectNodeContents(button.lastChild);
          return [button.textContent, text.getClientRects().length];
        });
        const inside = box.left >= 0 && box.top >= 0 && box.right <= innerWidth && box.bottom <= innerHeight;
        menu.parentElement.click();
        return { entries, inside };
      }, corner);
      assert.deepEqual(
        seen,
        {
          entries: [
            ['クリップボードの画像をサムネにする', 1],
            ['「Road」から除く', 1],
          ],
          inside: true,
        },
        `corner ${corner}`,
      );
    }
  });
});

describe('playlist order', () => {
  it('keeps a dragged order across a restart', async () => {
    const dataHome = seededLibrary();
    let app = await startApp({ dataHome });
    try {
      await waitUntil(app, 'the header', () => document.querySelector("header button[title='リスト表示']"));
      await byCss(app, "header button[title='リスト表示']").then((button) => button.click());
      // The playlists group starts closed.
      await byXpath(app, "//aside//button[contains(., 'Playlists')]").click();
      await waitUntil(app, 'the sidebar playlist', () =>
        [...document.querySelectorAll('aside *, nav *')].some((el) => el.textContent === 'Road'),
      );
      await byXpath(app, "//*[text()='Road']").click();
      // The playlist's own rows (sortable, unlike the library's), standing still for two frames: the
      // drag measures the rows where they stand when it starts.
      await waitUntil(app, 'the playlist rows in place', async () => {
        const rows = () => [...document.querySelectorAll('[data-list-item] [aria-roledescription="sortable"]')];
        const places = () =>
          rows()
            .map((row) => row.getBoundingClientRect().top)
            .join();
        if (rows().length !== 4) return false;
        const before = places();
        for (let frame = 0; frame < 2; frame++) await new Promise((done) => requestAnimationFrame(done));
        return places() === before;
      });
      const storedOrder = () =>
        app.inPage(() => window.reelkeepTest.invoke('get_playlist_videos', { playlistId: 'p1' }));
      // A busy machine may swallow the gesture itself: with nothing moved, the user drags again.
      for (let attempt = 0; attempt < 2 && (await storedOrder()).join() === 'a,b,c,d'; attempt++) {
        await dragOnto(
          app,
          await byCss(app, '#video-container-c [data-video-drop]'),
          await byCss(app, '#video-container-a [data-video-drop]'),
        );
        await waitUntil(app, 'the stored order', async () => {
          const ids = await window.reelkeepTest.invoke('get_playlist_videos', { playlistId: 'p1' });
          return ids.join() !== 'a,b,c,d';
        }).catch(() => {});
      }
      assert.deepEqual(await storedOrder(), ['c', 'a', 'b', 'd']);
    } finally {
      await app.close();
    }
    app = await startApp({ dataHome });
    try {
      assert.deepEqual(await app.invoke('get_playlist_videos', { playlistId: 'p1' }), ['c', 'a', 'b', 'd']);
    } finally {
      await app.close();
    }
  });
});

describe('a library of 100,000 items', () => {
  it(
    'shows no empty texts while it loads, its first cards before the rest as the head of the whole list, and fewer than 500 item elements while the grid scrolls',
    { timeout: 300_000 },
    async () => {
      const dataHome = freshDataHome();
      seedManyItems(dataHome, 100_000);
      const app = await startApp({ dataHome });
      try {
        // Every count, and every "nothing here" text, that shows before the library is on screen.
        await app.inPage(() => {
          const shown = (window.shownWhileLoading = []);
          const look = () => {
            const tagsAnswered = window.reelkeepTest.answeredAt('get_tags') !== undefined;
            const texts = [
              document.querySelector('[data-testid="item-count"]')?.textContent,
              !tagsAnswered &&
                document.querySelector('aside')?.textContent.includes('No tags found.') &&
                'No tags found.',
              document.body.textContent.includes('No videos found') && 'No videos found',
            ];
            for (const text of texts) if (text && text !== '100000 videos' && !shown.includes(text)) shown.push(text);
            // The cards first drawn while the rest of the library still loads.
            const cards = [...document.querySelectorAll('[data-grid-item]')].map((card) => card.id);
            const loading = document.querySelector('[data-testid="item-count-loading"]') !== null;
            if (loading && cards.length > 0) window.firstCards ??= cards;
          };
          look();
          window.loadingWatch = new MutationObserver(look);
          window.loadingWatch.observe(document.body, { subtree: true, childList: true, characterData: true });
        });
        // The library answer for this many items takes a while to cross the bridge.
        await waitUntil(app, 'the first cards', () => document.querySelectorAll('[data-grid-item]').length > 0);
        const shownWhileLoading = await app.inPage(() => {
          window.loadingWatch.disconnect();
          return window.shownWhileLoading;
        });
        assert.deepEqual(shownWhileLoading, []);
        // Drawn before the whole list was made, they are exactly its head.
        await waitUntil(app, 'the item count', () => document.querySelector('[data-testid="item-count"]') !== null);
        const { firstCards, headCards } = await app.inPage(() => ({
          firstCards: window.firstCards,
          headCards: [...document.querySelectorAll('[data-grid-item]')].map((card) => card.id),
        }));
        assert.ok(firstCards?.length > 0, 'cards are drawn while the library loads');
        assert.deepEqual(headCards.slice(0, firstCards.length), firstCards);
        const counts = await app.inPage(async () => {
          const scroller = document.querySelector('[data-testid="videos-scroll"]');
          const seen = [];
          for (const fraction of [0, 0.001, 0.01, 0.25, 0.5, 0.9, 1]) {
            scroller.scrollTop = fraction * scroller.scrollHeight;
            // Drawn for the new place: two frames after the scroll.
            for (let frame = 0; frame < 2; frame++) await new Promise((done) => requestAnimationFrame(done));
            seen.push(document.querySelectorAll('[id^="video-container-"]').length);
          }
          return seen;
        });
        for (const count of counts) assert.ok(count > 0 && count < 500, `item elements: ${counts}`);
      } finally {
        await app.close();
      }
    },
  );
});

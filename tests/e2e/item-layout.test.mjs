// Where cards, rows and their parts land in the real window: the hover details, the badges, the
// entry animation, the list rows and the media-type switch at several window widths.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';
import { freshDataHome, startApp, waitForState } from './harness.mjs';
import { seedLibrary } from './library-seed.mjs';
import { clickText, reloadWith, waitUntil, waitWithin } from './page-helpers.mjs';

/**
 * 40 video items sorted by title as i00..i39, every fourth one's file gone, ratings and resolutions on all;
 * three songs with long artist and album names; one tag.
 */
function seededLibrary() {
  const dataHome = freshDataHome();
  const thumbnail = join(dataHome, 'thumb.png');
  execFileSync('ffmpeg', ['-v', 'error', '-f', 'lavfi', '-i', 'testsrc=s=320x180', '-frames:v', '1', '-y', thumbnail]);
  const present = join(dataHome, 'media', 'here');
  mkdirSync(present, { recursive: true });
  const videos = Array.from({ length: 40 }, (_, at) => {
    const id = `i${String(at).padStart(2, '0')}`;
    const missing = at % 4 === 1;
    const path = join(missing ? join(dataHome, 'media', 'gone') : present, `${id}.mp4`);
    if (!missing) writeFileSync(path, '');
    return { id, title: `Item ${id}`, thumbnail, path, rating: 2, resolution: '1920x1080', duration: 61 + at };
  });
  const songs = Array.from({ length: 3 }, (_, at) => ({
    id: `s${at}`,
    title: `Song s${at}`,
    path: join(present, `s${at}.mp3`),
    mediaType: 'audio',
    artist: 'An artist whose name runs long',
    album: 'An album whose name runs longer still',
  }));
  for (const song of songs) writeFileSync(song.path, '');
  seedLibrary(dataHome, { videos: [...videos, ...songs], tags: [{ id: 't-drag', name: 'Dragged', category: 'kind' }] });
  return dataHome;
}

const setWindowWidth = (app, width) => app.driver.manage().window().setRect({ width, height: 720 });

/** The window rectangle of the first element matching `css`. */
const rectOf = (app, css) =>
  app.inPage((css) => {
    const rect = document.querySelector(css)?.getBoundingClientRect();
    return rect ? { left: rect.left, right: rect.right, top: rect.top, bottom: rect.bottom, width: rect.width } : null;
  }, css);

const near = (actual, expected, what) =>
  assert.ok(Math.abs(actual - expected) <= 2, `${what}: ${actual}, expected ${expected}`);

describe('cards and rows in the window', () => {
  let app;
  before(async () => {
    app = await startApp({ dataHome: seededLibrary() });
    await setWindowWidth(app, 1280);
    await reloadWith(app, {});
    // The missing marks arrive after the cards.
    await waitUntil(app, 'the cards with their missing marks', () =>
      document.querySelector('#video-container-i01')?.textContent.includes('リンク切れ'),
    );
  });
  after(() => app?.close());

  it('opens the hover details beside the hovered card by the placement rule', async () => {
    const hover = async (id) => {
      await app.inPage(
        (id) => document.getElementById(`video-container-${id}`).scrollIntoView({ block: 'nearest' }),
        id,
      );
      // The card rises in as it first appears: measured at rest.
      await waitUntil(
        app,
        'the card at rest',
        (id) =>
          document
            .getElementById(`video-container-${id}`)
            .getAnimations({ subtree: true })
            .every(
              (animation) =>
                animation.playState === 'finished' || animation.effect?.getTiming().iterations === Infinity,
            ),
        id,
      );
      const card = await rectOf(app, `#video-container-${id} [data-video-drop] > div`);
      await app.driver
        .actions({ async: true })
        .move({ origin: await app.driver.findElement({ css: `#video-container-${id}` }) })
        .perform();
      // Measured once it has settled where its own window coordinates put it: its pop-in animation scales
      // it for a while, and a transformed ancestor would keep it elsewhere for good.
      const panel = await waitUntil(app, 'the hover details settled at their place', () => {
        const details = document.querySelector('[data-testid="hover-details"]');
        if (!details) return null;
        const rect = details.getBoundingClientRect();
        const placed = getComputedStyle(details);
        const at = (value) => (value === 'auto' ? null : parseFloat(value));
        const settled =
          Math.abs(rect.left - at(placed.left)) < 1 &&
          Math.abs(rect.width - at(placed.width)) < 1 &&
          (at(placed.top) === null || Math.abs(rect.top - at(placed.top)) < 1);
        return settled ? { left: rect.left, right: rect.right, top: rect.top, bottom: rect.bottom } : null;
      });
      await app.driver.actions({ async: true }).move({ x: 1, y: 1 }).perform();
      await waitUntil(app, 'the details gone', () => !document.querySelector('[data-testid="hover-details"]'));
      return { card, panel };
    };
    // The first card, near the window's top left: below it, 24 px further left.
    const first = await hover('i00');
    near(first.panel.left, first.card.left - 24, 'left edge');
    near(first.panel.top, first.card.bottom + 8, 'top edge');
    // The last card of the third row, at the right: above it, its right edge 24 px further right, as far
    // as the window allows.
    await app.inPage(() => (document.querySelector('[data-testid="videos-scroll"]').scrollTop = 0));
    const columns = await app.inPage(
      () =>
        new Set([...document.querySelectorAll('[data-grid-item]')].map((el) => el.getBoundingClientRect().left)).size,
    );
    const lastOfThirdRow = `i${String(3 * columns - 1).padStart(2, '0')}`;
    const right = await hover(lastOfThirdRow);
    assert.ok(right.card.top >= 400, `the card's top ${right.card.top} lies 400 px or more down`);
    const width = await app.inPage(() => window.innerWidth);
    near(right.panel.right, Math.min(right.card.right + 24, width - 8), 'right edge');
    near(right.panel.bottom, right.card.top - 8, 'bottom edge');
  });

  it('keeps every badge of a card clear of the others, and the missing warning in full colour', async () => {
    await app.inPage(() => document.querySelector('[title="削除するファイルを選択"]').click());
    try {
      const parts = await waitUntil(app, 'the check box on a missing card', () => {
        const card = document.getElementById('video-container-i01');
        const box = (el) => {
          const rect = el?.getBoundingClientRect();
          return rect && { left: rect.left, right: rect.right, top: rect.top, bottom: rect.bottom };
        };
        const checkbox = card.querySelector('[role="checkbox"]');
        if (!checkbox) return null;
        const warning = [...card.querySelectorAll('span')].find((el) => el.textContent === '⚠ リンク切れ');
        // Whatever dims the card must not reach the warning.
        const dimmers = [];
        for (let el = warning; el; el = el.parentElement) {
          const style = getComputedStyle(el);
          if (style.filter !== 'none' || Number(style.opacity) < 1) dimmers.push(el.className);
        }
        return {
          boxes: {
            checkbox: box(checkbox),
            resolution: box(card.querySelector('[data-testid="item-resolution"]')),
            rating: box(card.querySelector('[data-rating]')),
            warning: box(warning),
            duration: box(card.querySelector('[data-testid="item-duration"]')),
          },
          dimmers,
        };
      });
      const names = Object.keys(parts.boxes);
      for (const [at, a] of names.entries()) {
        for (const b of names.slice(at + 1)) {
          const [p, q] = [parts.boxes[a], parts.boxes[b]];
          const apart = p.right <= q.left || q.right <= p.left || p.bottom <= q.top || q.bottom <= p.top;
          assert.ok(apart, `${a} ${JSON.stringify(p)} and ${b} ${JSON.stringify(q)} overlap`);
        }
      }
      assert.deepEqual(parts.dimmers, []);
    } finally {
      await app.inPage(() => document.querySelector('[title="削除するファイルを選択"]').click());
    }
  });

  it('draws cards that scrolling brings at once, without the entry animation', async () => {
    const stillAnimating = await app.inPage(async () => {
      const scroller = document.querySelector('[data-testid="videos-scroll"]');
      scroller.scrollTop = scroller.scrollHeight;
      for (let frame = 0; frame < 3; frame++) await new Promise((done) => requestAnimationFrame(done));
      return [...document.querySelectorAll('[data-grid-item]')]
        .filter((card) => card.getBoundingClientRect().top < window.innerHeight)
        .filter((card) => card.getAnimations().length > 0)
        .map((card) => card.id);
    });
    assert.deepEqual(stillAnimating, []);
  });

  it('enlarges a hovered list row over its neighbours without moving them', async () => {
    await reloadWith(app, { rkp_thumbnailSize: 'detail' });
    try {
      await waitUntil(app, 'the rows', () => document.querySelectorAll('[data-list-item]').length > 5);
      const tops = () =>
        app.inPage(() =>
          [...document.querySelectorAll('[data-list-item]')].slice(0, 6).map((row) => row.getBoundingClientRect().top),
        );
      const before = await tops();
      await app.driver
        .actions({ async: true })
        .move({ origin: await app.driver.findElement({ css: '#video-container-i02 [data-video-drop]' }) })
        .perform();
      // The enlargement is a 0.2 s transition: wait until the thumbnail cell has its full height, then
      // for two frames, in which a list that measured its rows would have moved the ones below.
      await waitUntil(app, 'the enlarged row', async () => {
        const cell = document.querySelector('#video-container-i02 [data-video-drop] .w-20');
        if (!cell || cell.getBoundingClientRect().height < 109) return false;
        for (let frame = 0; frame < 2; frame++) await new Promise((done) => requestAnimationFrame(done));
        return true;
      });
      assert.deepEqual(await tops(), before);
    } finally {
      await app.driver.actions({ async: true }).move({ x: 1, y: 1 }).perform();
      await reloadWith(app, { rkp_thumbnailSize: 'medium' });
    }
  });

  it('gives a list title the rest of the row, the columns needed least giving way first, hovered or not', async () => {
    /** The headings, where the row's cells start, and how wide the first row's title is, at rest or hovered. */
    const listAt = (hovered) =>
      waitUntil(
        app,
        `the ${hovered ? 'hovered' : 'resting'} list row at rest`,
        async (hovered) => {
          const measure = () => {
            const header = document.querySelector('[data-testid="list-header"]');
            const row = document.querySelector('[data-list-item] [data-video-drop] > div');
            if (!header || !row || row.classList.contains('z-10') !== hovered) return null;
            // The grid's cells, without the missing item's veil laid over the row.
            const cells = (el) => [...el.children].filter((cell) => getComputedStyle(cell).position !== 'absolute');
            return {
              headings: cells(header)
                .map((cell) => cell.textContent)
                .filter(Boolean),
              headerStarts: cells(header).map((cell) => Math.round(cell.getBoundingClientRect().left)),
              rowStarts: cells(row).map((cell) => Math.round(cell.getBoundingClientRect().left)),
              third: Math.round(cells(row)[2].getBoundingClientRect().width),
              title: Math.round(row.querySelector('[data-testid="item-title"]').getBoundingClientRect().width),
              overflows: row.scrollWidth > row.clientWidth,
            };
          };
          // Measured once it stands still for two frames: the window's new width and the hovered row's 0.2 s
          // enlargement take a moment to settle.
          const first = JSON.stringify(measure());
          for (let frame = 0; frame < 2; frame++) await new Promise((done) => requestAnimationFrame(done));
          const second = measure();
          return second && JSON.stringify(second) === first ? second : null;
        },
        hovered,
      );
    const order = ['Size', 'Format', 'Date'];
    try {
      for (const mediaType of ['video', 'audio']) {
        await reloadWith(app, { rkp_thumbnailSize: 'detail', rkp_mediaTypeView: mediaType });
        for (const width of [1280, 900, 800]) {
          await setWindowWidth(app, width);
          await waitUntil(app, `a ${width} px window`, (width) => window.innerWidth === width, width);
          const what = `${mediaType} list in a ${width} px window`;
          const resting = await listAt(false);
          const shown = resting.headings.slice(3);
          assert.deepEqual(shown, order.slice(0, shown.length), `${what}: ${resting.headings}`);
          assert.deepEqual(resting.rowStarts, resting.headerStarts, `${what}: the row's cells under the headings`);
          assert.equal(resting.overflows, false, `${what}: the row holds its cells`);
          assert.ok(resting.title >= 150, `${what}: the title is ${resting.title} px wide`);
          if (mediaType === 'audio')
            assert.ok(resting.third >= 140 && resting.third <= 190, `${what}: Artist / Album ${resting.third} px`);
          if (width === 1280) assert.deepEqual(shown, order, `${what}: every column`);
          await app.driver
            .actions({ async: true })
            .move({ origin: await app.driver.findElement({ css: '[data-list-item] [data-video-drop]' }) })
            .perform();
          const hovered = await listAt(true);
          await app.driver.actions({ async: true }).move({ x: 1, y: 1 }).perform();
          if (width >= 900) assert.ok(hovered.title >= 120, `${what}: the hovered title is ${hovered.title} px wide`);
        }
      }
    } finally {
      await setWindowWidth(app, 1280);
      await reloadWith(app, { rkp_thumbnailSize: 'medium', rkp_mediaTypeView: 'video' });
    }
  });

  it('keeps the media-type switch in narrow windows', async () => {
    try {
      for (const width of [900, 720]) {
        await setWindowWidth(app, width);
        await waitUntil(app, `a ${width} px window`, (width) => window.innerWidth <= width, width);
        const music = await app.inPage(() => {
          const button = [...document.querySelectorAll('header button')].find((b) => b.textContent.includes('MUSIC'));
          const rect = button?.getBoundingClientRect();
          return rect && rect.width > 0 && rect.right <= window.innerWidth ? true : null;
        });
        assert.equal(music, true, `the MUSIC button shows in a ${width} px window`);
      }
      await app.inPage(() =>
        [...document.querySelectorAll('header button')].find((b) => b.textContent.includes('MUSIC')).click(),
      );
      await waitUntil(app, 'the audio media type', () => localStorage.getItem('rkp_mediaTypeView') === 'audio');
      await app.inPage(() =>
        [...document.querySelectorAll('header button')].find((b) => b.textContent.includes('VIDEO')).click(),
      );
      await waitUntil(app, 'the video media type', () => localStorage.getItem('rkp_mediaTypeView') === 'video');
    } finally {
      await setWindowWidth(app, 1280);
    }
  });

  it("closes a card's hover details when a drag starts, and opens none while a card or a tag is dragged", async () => {
    const element = (css) => app.driver.findElement({ css });
    const cardOf = (id) => element(`#video-container-${id} [data-video-drop]`);
    const detailsShown = () => app.inPage(() => document.querySelector('[data-testid="hover-details"]') !== null);
    /** From now on, whether any hover details have shown. */
    const watchDetails = () =>
      app.inPage(() => {
        window.detailsSeen = false;
        window.detailsWatch?.disconnect();
        window.detailsWatch = new MutationObserver(() => {
          if (document.querySelector('[data-testid="hover-details"]')) window.detailsSeen = true;
        });
        window.detailsWatch.observe(document.body, { childList: true, subtree: true });
      });
    /** Over two cards of the first row, then released over the header, where nothing takes a drop. */
    const dragOverCards = async (actions) => {
      for (const id of ['i02', 'i03']) {
        await actions
          .move({ origin: await cardOf(id), duration: 200 })
          .pause(300)
          .perform();
      }
      await actions
        .move({ origin: await element('header'), duration: 200 })
        .release()
        .perform();
      await actions.clear();
    };
    await app.inPage(() => document.querySelector('[data-testid="videos-scroll"]').scrollTo(0, 0));
    // Opened before any drag: the click that ends a drag is not a click.
    await clickText(app, 'Kind', 'aside span.text-sm.font-semibold');
    await waitUntil(app, 'the tag row', () => document.querySelector('aside [data-tag-drop="t-drag"]'));

    // A card: its details show on hover, and go once the press has moved it far enough to drag it.
    await waitUntil(app, 'the card at rest', () =>
      document
        .getElementById('video-container-i00')
        .getAnimations({ subtree: true })
        .every(
          (animation) => animation.playState === 'finished' || animation.effect?.getTiming().iterations === Infinity,
        ),
    );
    const actions = app.driver.actions({ async: true });
    // A busy page can miss the pointer's arrival: the pointer comes again until the details show.
    await waitForState('the hover details', async () => {
      await actions
        .move({ x: 1, y: 1 })
        .move({ origin: await cardOf('i00'), duration: 100 })
        .perform();
      return waitWithin(5_000, app, 'the hover details', () =>
        document.querySelector('[data-testid="hover-details"]'),
      ).then(
        () => true,
        () => false,
      );
    });
    await actions
      .press()
      .move({ origin: await cardOf('i00'), x: 8, y: 8, duration: 100 })
      .perform();
    await waitUntil(app, 'the card lifted by the drag', () =>
      document.querySelector('#video-container-i00 [data-video-drop]').classList.contains('opacity-0'),
    );
    await app.inPage(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
    assert.equal(await detailsShown(), false, 'the details close as the drag starts');
    await watchDetails();
    await dragOverCards(actions);
    assert.equal(await app.inPage(() => window.detailsSeen), false, 'no details while a card is dragged');

    // A tag from the sidebar, over the cards.
    await watchDetails();
    const tagRow = await element('aside [data-tag-drop="t-drag"]');
    await actions.move({ origin: tagRow }).press().move({ origin: tagRow, x: 8, y: 8, duration: 100 }).perform();
    await waitUntil(app, "the tag's drag preview", () =>
      [...document.querySelectorAll('div')].some((el) => !el.closest('aside') && el.textContent === 'Dragged'),
    );
    await dragOverCards(actions);
    assert.equal(await app.inPage(() => window.detailsSeen), false, 'no details while a tag is dragged');
    await app.inPage(() => window.detailsWatch.disconnect());
  });
});

// The page shell of the real app: start-up sequence, settings across restarts, filters and sorts.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { Key } from 'selenium-webdriver';
import { freshDataHome, startApp } from './harness.mjs';
import { expectShown, seededLibrary, startupDone } from './page-shell-helpers.mjs';
import { clickText, pageTimersPassed, waitUntil } from './page-helpers.mjs';

// The page checks the stored tool paths this long after its start.
const toolPathDelayMs = 500;

const startupOrder = [
  'set_window_theme',
  'check_missing_paths',
  'get_videos',
  'get_tags',
  'get_playlists',
  'get_folder_thumbnails',
  'take_startup_warnings',
];

/** Sets a React-controlled select as a user's choice would. */
const choose = (app, selector, value) =>
  app.inPage(
    (selector, value) => {
      const select = document.querySelector(selector);
      if (!select) throw new Error(`no ${selector}`);
      Object.getOwnPropertyDescriptor(HTMLSelectElement.prototype, 'value').set.call(select, value);
      select.dispatchEvent(new Event('change', { bubbles: true }));
    },
    selector,
    value,
  );

describe('start-up', () => {
  it('sends the start-up commands once, in their fixed order', async () => {
    const { dataHome } = seededLibrary();
    const app = await startApp({ dataHome });
    try {
      const sent = await startupDone(app);
      assert.deepEqual(sent.slice(0, startupOrder.length), startupOrder);
      for (const command of startupOrder.filter((c) => c !== 'check_missing_paths')) {
        assert.equal(sent.filter((c) => c === command).length, 1, `${command} once`);
      }
      assert.ok(sent.indexOf('get_playlist_counts') > sent.indexOf('get_playlists'));
      // No tool path is stored, so nothing is validated once the start's checks are due.
      await pageTimersPassed(app, toolPathDelayMs);
      const later = await app.inPage(() => window.reelkeepTest.sentCommands());
      assert.ok(!later.includes('validate_ffmpeg_path') && !later.includes('validate_external_player_path'));
      assert.deepEqual(await app.inPage(() => history.state), { view: 'videos' });
    } finally {
      await app.close();
    }
  });

  it('keeps its settings across a restart and validates the stored tool paths half a second after start', async () => {
    const dataHome = freshDataHome();
    let app = await startApp({ dataHome });
    try {
      await startupDone(app);
      assert.equal(await app.inPage(() => document.documentElement.dataset.theme), 'dark');
      await app.inPage(() => document.querySelector('[title="テーマカラーを変更"]').click());
      await clickText(app, 'L');
      await clickText(app, 'MUSIC');
      // The settings dialog is not built yet; the path goes in as that dialog will store it.
      await app.inPage(() => localStorage.setItem('rkp_ffmpegPath', '/usr/bin/ffmpeg'));
      await waitUntil(app, 'the stored settings', () => localStorage.getItem('rkp_mediaTypeView') === 'audio');
    } finally {
      await app.close();
    }
    app = await startApp({ dataHome });
    try {
      const sent = await startupDone(app);
      assert.deepEqual(sent.slice(0, startupOrder.length), startupOrder);
      const stored = await app.inPage(() => ({
        theme: document.documentElement.dataset.theme,
        themeKey: localStorage.getItem('rkp_theme'),
        size: localStorage.getItem('rkp_thumbnailSize'),
        media: localStorage.getItem('rkp_mediaTypeView'),
      }));
      assert.deepEqual(stored, { theme: 'light', themeKey: 'light', size: 'large', media: 'audio' });
      await waitUntil(app, 'the ffmpeg path validation', () =>
        window.reelkeepTest.sentCommands().includes('validate_ffmpeg_path'),
      );
    } finally {
      await app.close();
    }
  });
});

describe('filters and sorts', () => {
  it('give the expected order for search, tag, folder and rating filters and every sort', async () => {
    const { dataHome, beta } = seededLibrary();
    const app = await startApp({ dataHome });
    try {
      await startupDone(app);
      const sortSelect = 'select:has(option[value="duration"])';
      await expectShown(app, ['v1', 'v2', 'v3', 'v5'], 'title ascending at start');
      const sorts = [
        ['title', 'asc', ['v1', 'v2', 'v3', 'v5']],
        ['title', 'desc', ['v5', 'v3', 'v2', 'v1']],
        // Stamps equal to the millisecond keep the listing's order both ways.
        ['date', 'desc', ['v2', 'v1', 'v3', 'v5']],
        ['date', 'asc', ['v5', 'v2', 'v1', 'v3']],
        ['rating', 'asc', ['v3', 'v2', 'v1', 'v5']],
        ['rating', 'desc', ['v5', 'v1', 'v2', 'v3']],
        ['duration', 'desc', ['v3', 'v1', 'v2', 'v5']],
        ['duration', 'asc', ['v5', 'v2', 'v1', 'v3']],
      ];
      const setSort = async (key, order) => {
        await choose(app, sortSelect, key);
        const current = await app.inPage(() => (document.querySelector('[title="昇順"]') ? 'asc' : 'desc'));
        if (current !== order) await app.inPage(() => document.querySelector('[title="昇順"], [title="降順"]').click());
      };
      for (const [key, order, expected] of sorts) {
        await setSort(key, order);
        await expectShown(app, expected, `${key} ${order}`);
      }
      await setSort('title', 'asc');
      await expectShown(app, ['v1', 'v2', 'v3', 'v5'], 'title ascending again');

      const search = await app.driver.findElement({ css: 'input[placeholder="Search videos..."]' });
      await search.sendKeys('BEACH');
      await expectShown(app, ['v1', 'v2'], 'search');
      await search.sendKeys(Key.chord(Key.CONTROL, 'a'));
      await search.sendKeys(Key.BACK_SPACE);
      await expectShown(app, ['v1', 'v2', 'v3', 'v5'], 'search cleared');

      await choose(app, 'select[title="評価フィルター"]', '2');
      await expectShown(app, ['v1'], 'rating +2');
      await choose(app, 'select[title="評価フィルター"]', 'all');

      // Tag filter from the sidebar; the groups start collapsed.
      await clickText(app, 'Trips', 'span');
      await clickText(app, 'travel', 'span');
      await expectShown(app, ['v1', 'v2'], 'tag travel');
      await clickText(app, 'Seasons', 'span');
      await clickText(app, 'summer', 'span');
      await expectShown(app, ['v1'], 'tags travel and summer');
      await clickText(app, 'すべて解除');
      await expectShown(app, ['v1', 'v2', 'v3', 'v5'], 'tags cleared');

      // Folder filter from the Folders view.
      await clickText(app, 'Folders', 'aside button');
      await waitUntil(
        app,
        'the folder tiles',
        (folder) => Boolean(document.querySelector(`[data-folder-drop="${folder}"]`)),
        beta,
      );
      // The tile's name opens it (a row opens from anywhere).
      await app.inPage((folder) => {
        const tile = document.querySelector(`[data-folder-drop="${folder}"]`);
        (tile.querySelector(`p[title="${folder}"]`) ?? tile).click();
      }, beta);
      await expectShown(app, ['v3', 'v5'], 'folder beta');
      assert.deepEqual(await app.inPage(() => history.state), { view: 'videos' });
    } finally {
      await app.close();
    }
  });
});

// The page shell of the real app: start-up sequence, settings across restarts, filters and sorts,
// the editing dialogs and the start-up warnings.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { describe, it } from 'node:test';
import { setTimeout as sleep } from 'node:timers/promises';
import { Key } from 'selenium-webdriver';
import { appId, freshDataHome, seedWithRkInvoke, startApp } from './harness.mjs';
import { acceptAlert, clickText, reloadWith, waitUntil } from './page-helpers.mjs';

const startupOrder = [
  'set_window_theme',
  'check_missing_paths',
  'get_videos',
  'get_tags',
  'get_playlists',
  'get_folder_thumbnails',
  'take_startup_warnings',
];

const databaseOf = (dataHome) => join(dataHome, appId, 'reelkeep.db');
const sql = (dataHome, script) => execFileSync('sqlite3', [databaseOf(dataHome)], { input: script, encoding: 'utf8' });
const quote = (text) => `'${String(text).replaceAll("'", "''")}'`;

/**
 * Media files on disk in two folders, their records, and tags, ratings and a playlist given through
 * the commands. Registration is not a command yet, so the records themselves are written with SQL.
 * The stamps differ only below the millisecond, which Date cannot tell apart.
 */
function seededLibrary({ refuseDeleting } = {}) {
  const dataHome = freshDataHome();
  const alpha = join(dataHome, 'media', 'alpha');
  const beta = join(dataHome, 'media', 'beta');
  for (const folder of [alpha, beta]) mkdirSync(folder, { recursive: true });
  const items = [
    { id: 'v1', title: 'Beach day', path: join(alpha, 'beach-day.mp4'), created: '2024-05-01T10:00:00.000000001+00:00', duration: 300 },
    { id: 'v2', title: 'Beach night', path: join(alpha, 'beach-night.mp4'), created: '2024-05-01T10:00:00.000000002+00:00', duration: 120 },
    { id: 'v3', title: 'City walk', path: join(beta, 'city-walk.mp4'), created: '2024-05-01T10:00:00+00:00', duration: 600 },
    { id: 'v4', title: 'Album track', path: join(beta, 'track.mp3'), created: '2024-06-01T00:00:00+00:00', duration: 200, audio: true },
    { id: 'v5', title: 'Zoo', path: join(beta, 'zoo.mp4'), created: '2023-01-01T00:00:00.5+00:00', duration: 60 },
  ];
  for (const item of items) writeFileSync(item.path, '');
  const seed = (cmd, args) => seedWithRkInvoke(dataHome, cmd, args);
  seed('get_playlists', {}); // makes the database and its schema
  sql(
    dataHome,
    items
      .map(
        (item) =>
          `INSERT INTO videos (id, title, duration, thumbnail_url, video_url, created_at, media_type)
           VALUES (${quote(item.id)}, ${quote(item.title)}, ${item.duration}, '', ${quote(item.path)},
                   ${quote(item.created)}, ${quote(item.audio ? 'audio' : 'video')});`,
      )
      .join('\n'),
  );
  const travel = seed('create_tag', { name: 'travel', category: 'trips' });
  const summer = seed('create_tag', { name: 'summer', category: 'seasons' });
  seed('create_tag', { name: 'winter', category: 'seasons' });
  for (const [videoId, tag] of [['v1', travel], ['v2', travel], ['v1', summer], ['v5', summer]]) {
    seed('add_tag_to_video', { videoId, tagId: tag.id });
  }
  for (const [videoId, rating] of [['v1', 2], ['v2', 0], ['v3', -1], ['v5', 3]]) {
    seed('update_video_rating', { videoId, rating });
  }
  const playlist = seed('create_playlist', { name: 'Road trip' });
  seed('add_video_to_playlist', { playlistId: playlist.id, videoId: 'v1' });
  seed('add_video_to_playlist', { playlistId: playlist.id, videoId: 'v4' });
  if (refuseDeleting) {
    sql(
      dataHome,
      `CREATE TRIGGER refuse_delete BEFORE DELETE ON videos WHEN old.id = ${quote(refuseDeleting)}
       BEGIN SELECT RAISE(ABORT, 'refused by test'); END;`,
    );
  }
  return { dataHome, alpha, beta, travel, summer, playlist };
}


/** Waits until the library has loaded and the answers that follow the start-up commands have gone out. */
const startupDone = (app) =>
  waitUntil(app, 'the start-up sequence', () => {
    const sent = window.reelkeepTest.sentCommands();
    return sent.includes('get_playlist_counts') && sent.filter((c) => c === 'check_missing_paths').length >= 2 && sent;
  });

const shownIds = (app) =>
  app.inPage(() => [...document.querySelectorAll('[id^="video-container-"]')].map((el) => el.id.slice('video-container-'.length)));

async function expectShown(app, expected, what) {
  let shown;
  for (let tries = 0; tries < 50; tries++) {
    shown = await shownIds(app);
    if (JSON.stringify(shown) === JSON.stringify(expected)) return;
    await sleep(100);
  }
  assert.deepEqual(shown, expected, what);
}

/** Clicks, by script, the button titled `title` nearest to the element whose own text is `text`. */
const clickNear = (app, text, title) =>
  app.inPage(
    (text, title) => {
      const owner = [...document.querySelectorAll('body *')].find(
        (el) => el.children.length === 0 && el.textContent.trim() === text,
      );
      if (!owner) throw new Error(`no element reads ${text}`);
      for (let el = owner; el; el = el.parentElement) {
        const button = el.querySelector(`[title="${title}"]`);
        if (button) return void button.click();
      }
      throw new Error(`no button ${title} near ${text}`);
    },
    text,
    title,
  );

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

/** Types into the field that has the focus (a rename field focuses itself), replacing its text. */
async function typeIntoFocused(app, text) {
  const field = await app.driver.switchTo().activeElement();
  // One key sequence per call: WebKitWebDriver drops the text that follows a chord in the same call.
  await field.sendKeys(Key.chord(Key.CONTROL, 'a'));
  await field.sendKeys(text);
  await field.sendKeys(Key.ENTER);
}

async function confirmDialog(app, testId) {
  await waitUntil(app, `the ${testId} dialog`, (id) => Boolean(document.querySelector(`[data-testid="${id}"]`)), testId);
  const text = await app.inPage((id) => document.querySelector(`[data-testid="${id}"]`).innerText, testId);
  await app.inPage((id) => document.querySelector(`[data-testid="${id}"] [data-testid="confirm-action"]`).click(), testId);
  return text;
}

const sidebarText = (app) => app.inPage(() => document.querySelector('aside')?.innerText ?? '');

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
      // No tool path is stored, so nothing is validated.
      await sleep(800);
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
      // Until the core has the command the page holds it back rather than sending it.
      if ((await app.inPage(() => window.reelkeepTest.commandsNotYetBuilt())).includes('validate_ffmpeg_path')) {
        await sleep(800);
        assert.ok(!(await app.inPage(() => window.reelkeepTest.sentCommands())).includes('validate_ffmpeg_path'));
      } else {
        await waitUntil(app, 'the ffmpeg path validation', () => window.reelkeepTest.sentCommands().includes('validate_ffmpeg_path'));
      }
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
      await waitUntil(app, 'the folder tiles', (folder) => Boolean(document.querySelector(`[data-folder-drop="${folder}"]`)), beta);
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

describe('editing through the dialogs', () => {
  it('renames and deletes a tag and a category', async () => {
    const { dataHome, travel } = seededLibrary();
    const app = await startApp({ dataHome });
    try {
      await startupDone(app);
      await clickText(app, 'Trips', 'span');
      await clickText(app, 'travel', 'span');
      await expectShown(app, ['v1', 'v2'], 'tag travel');

      await clickNear(app, 'travel', 'タグ名を編集');
      await typeIntoFocused(app, ' journeys ');
      await waitUntil(app, 'the renamed tag', () => document.querySelector('aside').innerText.includes('journeys'));
      const renamed = await app.invoke('get_tags');
      assert.equal(renamed.find((t) => t.id === travel.id).name, 'journeys');
      // The filter follows the new name.
      await expectShown(app, ['v1', 'v2'], 'filter after the rename');

      await clickNear(app, 'journeys', 'タグを削除');
      const body = await confirmDialog(app, 'tag-deletion');
      assert.match(body, /タグの削除/);
      assert.match(body, /タグ 「journeys」 を削除してもよろしいですか？/);
      assert.match(body, /このタグは現在 2 個 のファイルに紐づけられています。/);
      await waitUntil(app, 'the tag gone', () => !document.querySelector('aside').innerText.includes('journeys'));
      assert.ok(!(await app.invoke('get_tags')).some((t) => t.id === travel.id));
      assert.ok((await app.invoke('get_videos')).every((v) => v.tags.every((t) => t.id !== travel.id)));
      await expectShown(app, ['v1', 'v2', 'v3', 'v5'], 'the filter lost the deleted name');

      await clickNear(app, 'Seasons', 'カテゴリ名を編集');
      await typeIntoFocused(app, 'weather');
      await waitUntil(app, 'the renamed category', () => document.querySelector('aside').innerText.includes('Weather'));
      assert.deepEqual([...new Set((await app.invoke('get_tags')).map((t) => t.category))], ['weather']);
      const order = JSON.parse(await app.inPage(() => localStorage.getItem('rkp_category_order')));
      assert.deepEqual([...order].sort(), ['trips', 'weather']);

      await clickNear(app, 'Weather', 'カテゴリを削除（中のタグも全て削除されます）');
      const categoryBody = await confirmDialog(app, 'category-deletion');
      assert.match(categoryBody, /カテゴリ「weather」を削除します。/);
      assert.match(categoryBody, /\(削除されるタグ: 2 件\)/);
      await waitUntil(app, 'the category gone', () => !document.querySelector('aside').innerText.includes('Weather'));
      assert.deepEqual(await app.invoke('get_tags'), []);
      // A category without tags lives on in the stored order.
      assert.deepEqual(JSON.parse(await app.inPage(() => localStorage.getItem('rkp_category_order'))), ['trips']);
    } finally {
      await app.close();
    }
  });

  it('renames and deletes a playlist', async () => {
    const { dataHome, playlist } = seededLibrary();
    const app = await startApp({ dataHome });
    try {
      await startupDone(app);
      await clickText(app, 'Playlists', 'aside button');
      await waitUntil(app, 'the playlist row', () => document.querySelector('aside').innerText.includes('Road trip'));
      await clickNear(app, 'Road trip', 'プレイリスト名を編集');
      await typeIntoFocused(app, 'Holiday');
      await waitUntil(app, 'the renamed playlist', () => document.querySelector('aside').innerText.includes('Holiday'));
      assert.equal((await app.invoke('get_playlists'))[0].name, 'Holiday');

      await clickNear(app, 'Holiday', 'プレイリストを削除');
      const body = await confirmDialog(app, 'playlist-deletion');
      assert.match(body, /プレイリスト「Holiday」を削除します。/);
      assert.match(body, /登録中のメディア 2 件のリンクが解除されます \(ファイル自体は残ります\)。/);
      await waitUntil(app, 'the playlist gone', () => document.querySelector('aside').innerText.includes('No playlists yet'));
      assert.deepEqual(await app.invoke('get_playlists'), []);
      assert.ok(!(await sidebarText(app)).includes(playlist.id));
    } finally {
      await app.close();
    }
  });

  it('tells the user when a deletion is refused, and keeps every item', async () => {
    const { dataHome } = seededLibrary({ refuseDeleting: 'v2' });
    const app = await startApp({ dataHome });
    try {
      await startupDone(app);
      await expectShown(app, ['v1', 'v2', 'v3', 'v5'], 'at start');
      await app.inPage(() => document.querySelector('[title="削除するファイルを選択"]').click());
      for (const id of ['v1', 'v2']) {
        await app.driver.findElement({ css: `#video-container-${id} [data-video-drop="${id}"]` }).click();
      }
      await clickText(app, '選択したファイルを削除');
      const body = await confirmDialog(app, 'item-deletion');
      assert.match(body, /選択された 2 本の動画 を削除してもよろしいですか？/);
      assert.equal(await acceptAlert(app, 10_000), '動画の削除に失敗しました: refused by test');
      // A refused deletion deletes nothing, the first record included.
      await expectShown(app, ['v1', 'v2', 'v3', 'v5'], 'after the failed deletion');
      assert.deepEqual((await app.invoke('get_videos')).map((v) => v.id).sort(), ['v1', 'v2', 'v3', 'v4', 'v5']);
    } finally {
      await app.close();
    }
  });
});

describe('start-up warnings', () => {
  it('are shown once, with their line breaks, and stay gone after acknowledging them', async () => {
    const dataHome = freshDataHome();
    const dataFolder = join(dataHome, appId);
    mkdirSync(dataFolder, { recursive: true });
    // A library of schema version 0 is backed up before it is opened; a file where the backup folder
    // belongs makes that backup fail, which the core reports as a start-up warning.
    sql(dataHome, "CREATE TABLE schema_version (version INTEGER NOT NULL, applied_at TEXT NOT NULL); INSERT INTO schema_version VALUES (0, 'then');");
    writeFileSync(join(dataFolder, 'backups'), 'not a folder');
    const app = await startApp({ dataHome });
    try {
      await waitUntil(app, 'the warnings dialog', () => Boolean(document.querySelector('[data-testid="startup-warnings"]')));
      const shown = await app.inPage(() => ({
        text: document.querySelector('[data-testid="startup-warnings"]').innerText,
        warnings: [...document.querySelectorAll('[data-testid="startup-warning"]')].map((p) => p.innerText),
      }));
      assert.match(shown.text, /起動時の警告/);
      assert.match(shown.text, /アプリは起動していますが、注意事項があります。/);
      assert.equal(shown.warnings.length, 1);
      assert.match(shown.warnings[0], /^データベースのバックアップ作成に失敗しました。\nディスクの空き容量が不足している可能性があります。\n/);
      await waitUntil(app, 'the focus on 了解', () => document.activeElement?.textContent === '了解');
      await app.driver.findElement({ xpath: '//button[text()="了解"]' }).click();
      await waitUntil(app, 'the dialog gone', () => !document.querySelector('[data-testid="startup-warnings"]'));

      // The core hands the warnings out once: a reloaded page shows none.
      await reloadWith(app, {});
      await startupDone(app);
      await sleep(300);
      assert.equal(await app.inPage(() => Boolean(document.querySelector('[data-testid="startup-warnings"]'))), false);
    } finally {
      await app.close();
    }
  });
});

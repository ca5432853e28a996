import assert from 'node:assert/strict';
import { mkdirSync, rmSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';
import { freshDataHome, startApp } from './harness.mjs';
import { clickText, framesDrawn, reloadWith, waitUntil } from './page-helpers.mjs';
import { seedLibrary } from './library-seed.mjs';

const tags = [
  { id: 't-live', name: 'Live', category: 'genre' },
  { id: 't-calm', name: 'Calm', category: 'mood' },
  { id: 't-ann', name: 'Ann', category: 'people' },
];

/** A library whose items lie in two folders on disk and one folder that is gone. */
function seededLibrary() {
  const dataHome = freshDataHome();
  const concerts = join(dataHome, 'media', 'Concerts');
  const walks = join(dataHome, 'media', 'Walks');
  const gone = join(dataHome, 'media', 'Gone');
  for (const folder of [concerts, walks, gone]) mkdirSync(folder, { recursive: true });
  seedLibrary(dataHome, {
    tags,
    videos: [
      { id: 'a', title: 'Alpha', path: join(concerts, 'a.mp4'), tags: ['t-live'] },
      { id: 'b', title: 'Beta', path: join(concerts, 'b.mp4'), tags: ['t-live', 't-calm'] },
      { id: 'c', title: 'Gamma', path: join(walks, 'c.mp4'), tags: ['t-calm'] },
      { id: 'd', title: 'Delta', path: join(gone, 'd.mp4') },
    ],
    playlists: [
      { id: 'p10', name: 'Clip 10', videoIds: ['a'] },
      { id: 'p2', name: 'clip 2', videoIds: ['a', 'b', 'c'] },
    ],
  });
  rmSync(gone, { recursive: true });
  return { dataHome, concerts, walks, gone };
}

const sidebarGroups = (app) =>
  app.inPage(() => [...document.querySelectorAll('aside span.text-sm.font-semibold')].map((el) => el.textContent));

const shownItemIds = (app) =>
  app.inPage(() =>
    [...document.querySelectorAll('[id^="video-container-"]')]
      .map((el) => el.id.slice('video-container-'.length))
      .sort(),
  );

describe('sidebar, categories and folders on a seeded library', () => {
  let library;
  let app;
  before(async () => {
    library = seededLibrary();
    app = await startApp({ dataHome: library.dataHome });
    await reloadWith(app, { rkp_category_order: JSON.stringify(['people', 'empty', 'genre']) });
    await waitUntil(
      app,
      'the category groups',
      () => document.querySelectorAll('aside span.text-sm.font-semibold').length > 0,
    );
  });
  after(() => app?.close());

  it('lists the playlists with their counts and the categories in the stored order', async () => {
    await clickText(app, 'Playlists', 'aside button');
    const rows = await waitUntil(app, 'the playlists', () => {
      const texts = [...document.querySelectorAll('aside .group\\/playlist')].map((el) => el.textContent);
      return texts.length === 2 ? texts : null;
    });
    assert.deepEqual(rows, ['clip 23', 'Clip 101']);
    // Stored names first (a category without tags included), then the ones the order lacked.
    assert.deepEqual(await sidebarGroups(app), ['People', 'Empty', 'Genre', 'Mood']);
  });

  it('keeps a group open across a restart', async () => {
    const tagRows = () =>
      app.inPage(() => [...document.querySelectorAll('aside [data-tag-drop]')].map((el) => el.dataset.tagDrop));
    assert.deepEqual(await tagRows(), [], 'every group starts collapsed');
    await clickText(app, 'Mood', 'aside span.text-sm.font-semibold');
    await waitUntil(app, 'the open group', () => document.querySelector('aside [data-tag-drop="t-calm"]') !== null);

    await app.close();
    app = await startApp({ dataHome: library.dataHome });
    await waitUntil(
      app,
      'the open group after the restart',
      () => document.querySelector('aside [data-tag-drop="t-calm"]') !== null,
    );
    assert.deepEqual(await tagRows(), ['t-calm']);
    assert.deepEqual(await sidebarGroups(app), ['People', 'Empty', 'Genre', 'Mood']);
  });

  it('opens the Videos view filtered by a tag from its tile', async () => {
    await clickText(app, 'Categories', 'aside button');
    await clickText(app, 'Genre1', 'button');
    await waitUntil(
      app,
      'the Live tile',
      () => document.querySelector('[data-tag-drop="t-live"] p[title="Live"]') !== null,
    );
    await app.inPage(() => document.querySelector('[data-tag-drop="t-live"] p[title="Live"]').click());
    await waitUntil(app, 'the items tagged Live', async () => {
      const ids = [...document.querySelectorAll('[id^="video-container-"]')].map((el) => el.id).sort();
      return ids.join() === 'video-container-a,video-container-b';
    });
    assert.deepEqual(await shownItemIds(app), ['a', 'b']);
    // Back in the Categories view, the tile that filtered is ringed for a moment.
    await app.inPage(() => history.back());
    await waitUntil(app, 'the ringed tile', () =>
      document.querySelector('div[data-tag-drop="t-live"]')?.classList.contains('ring-2'),
    );
  });

  it('opens the Videos view filtered by a folder from its card', async () => {
    // The tag filter of the previous test would narrow the folders too; a reload clears it.
    await reloadWith(app, {});
    await clickText(app, 'Folders', 'aside button');
    await waitUntil(app, 'the folder cards', () => document.querySelectorAll('[data-folder-drop]').length === 3);
    await app.inPage(
      (folder) => document.querySelector(`[data-folder-drop="${folder}"] p[title="${folder}"]`).click(),
      library.walks,
    );
    await waitUntil(app, 'the items of the folder', () => {
      const ids = [...document.querySelectorAll('[id^="video-container-"]')].map((el) => el.id);
      return ids.join() === 'video-container-c';
    });
  });

  it('marks a folder that is gone from disk as missing, offers to relink it and does not filter by it', async () => {
    await clickText(app, 'Folders', 'aside button');
    const badge = await waitUntil(
      app,
      'the missing mark',
      (folder) => {
        const tile = document.querySelector(`[data-folder-drop="${folder}"]`);
        return tile?.textContent.includes('⚠ リンク切れ') ? tile.getAttribute('title') : null;
      },
      library.gone,
    );
    assert.equal(badge, `フォルダが見つかりません: ${library.gone} — クリックで再連携`);
    const present = await app.inPage(
      (folder) => document.querySelector(`[data-folder-drop="${folder}"]`).textContent,
      library.walks,
    );
    assert.ok(!present.includes('リンク切れ'));

    // The user is asked to relink it; declining leaves everything as it was.
    await app.inPage((folder) => {
      window.confirm = (question) => {
        window.relinkQuestion = question;
        return false;
      };
      document.querySelector(`[data-folder-drop="${folder}"] p[title="${folder}"]`).click();
    }, library.gone);
    const question = await waitUntil(app, 'the relink question', () => window.relinkQuestion);
    assert.equal(question, `「${library.gone}」が見つかりません。\n新しい場所を指定して再連携しますか？`);
    await framesDrawn(app);
    assert.equal(
      await app.inPage(() => document.querySelectorAll('[data-folder-drop]').length),
      3,
      'still in the Folders view',
    );
  });

  it('shows the groups when the stored category keys do not parse, and stores sound ones on the next change', async () => {
    await reloadWith(app, { rkp_category_order: 'not json', rkp_collapsed_categories: '{"genre":true}' });
    const groups = await waitUntil(app, 'the category groups', () => {
      const names = [...document.querySelectorAll('aside span.text-sm.font-semibold')].map((el) => el.textContent);
      return names.length > 0 ? names : null;
    });
    assert.deepEqual([...groups].sort(), ['Genre', 'Mood', 'People']);
    await clickText(app, 'People', 'aside span.text-sm.font-semibold');
    const stored = await app.inPage(() => JSON.parse(localStorage.getItem('rkp_collapsed_categories')));
    assert.deepEqual([...stored].sort(), ['genre', 'mood']);
  });
});

// @vitest-environment jsdom
import type { SetStateAction } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { installFakeShell, removeFakeShell } from '../lib/fake-shell.test-util';
import type { Playlist, Tag, Video } from '../lib/records';
import { tag, video } from '../lib/library-fixture.test-util';
import { createEditingActions, type EditingContext } from './editing-actions';
import { tagFilterEdits } from './use-filters';
import { libraryEdits } from './use-library';
import { playlistEdits } from './use-playlists';
import { selectionEdits } from './use-selection';
import { categoryEdits } from './use-tags';

type Store = Record<string, unknown>;

/**
 * A root view stand-in: the slices' edits are the real ones, built over setters that write the
 * store's fields; reloads are counted.
 */
function fakeRoot(initial: Store) {
  const store: Store = {
    tags: [],
    allVideos: [],
    playlists: [],
    openVideo: null,
    audioItem: null,
    activePlaylistId: null,
    addingTagIds: new Set(),
    confirmation: null,
    selectedTags: [],
    categoryOrder: [],
    collapsedCategories: new Set(),
    selectedCategory: null,
    selectedIds: [],
    deleteSelectMode: false,
    batchThumbnailMode: false,
    bulkTagMode: false,
    bulkTag: null,
    playlistVideoIds: [],
    ...initial,
  };
  const setter = (field: string) => (value: SetStateAction<unknown>) => {
    store[field] = typeof value === 'function' ? (value as (old: unknown) => unknown)(store[field]) : value;
  };
  const reloads = { library: 0, tags: 0, playlists: 0, playlistVideos: 0 };
  const edits = {
    library: libraryEdits({
      setAllVideos: setter('allVideos'),
      setMissingVideoIds: setter('missingVideoIds'),
      setMissingFolderPaths: setter('missingFolderPaths'),
    }),
    categories: categoryEdits({
      setCategoryOrder: setter('categoryOrder'),
      setCollapsedCategories: setter('collapsedCategories'),
      setSelectedCategory: setter('selectedCategory'),
    }),
    tagFilter: tagFilterEdits({ setSelectedTags: setter('selectedTags'), setShowNoTags: setter('showNoTags') }),
    playlists: playlistEdits({
      setActivePlaylistId: setter('activePlaylistId'),
      setPlaylistVideoIds: setter('playlistVideoIds'),
    }),
    selection: selectionEdits({
      setSelectedIds: setter('selectedIds'),
      setDeleteSelectMode: setter('deleteSelectMode'),
      setBatchThumbnailMode: setter('batchThumbnailMode'),
      setBulkTagMode: setter('bulkTagMode'),
      setBulkTag: setter('bulkTag'),
      setAddingTagIds: setter('addingTagIds'),
    }),
  };
  const context = (): EditingContext =>
    ({
      library: {
        ...edits.library,
        allVideos: store.allVideos,
        reloadLibrary: async () => void reloads.library++,
        loadFolderThumbnails: async () => {},
        renewRefreshKey: () => {},
      },
      tags: { ...edits.categories, tags: store.tags, reloadTags: async () => void reloads.tags++ },
      filters: edits.tagFilter,
      playlists: {
        ...edits.playlists,
        playlists: store.playlists,
        activePlaylistId: store.activePlaylistId,
        reloadPlaylists: async () => void reloads.playlists++,
        loadPlaylistVideos: async () => void reloads.playlistVideos++,
      },
      selection: { ...edits.selection, addingTagIds: store.addingTagIds },
      navigation: { openVideo: store.openVideo, updateOpenVideo: setter('openVideo') },
      playback: { audioItem: store.audioItem, updateAudioItem: setter('audioItem') },
      dialogs: {
        confirmation: store.confirmation,
        askToConfirm: setter('confirmation'),
        closeConfirmation: () => setter('confirmation')(null),
      },
    }) as unknown as EditingContext;
  return { store, reloads, actions: createEditingActions(context) };
}

let alerts: string[];

beforeEach(() => {
  localStorage.clear();
  alerts = [];
  vi.stubGlobal('alert', (text: string) => alerts.push(text));
  vi.spyOn(console, 'error').mockImplementation(() => {});
});

afterEach(() => {
  removeFakeShell();
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

const sent = (post: ReturnType<typeof installFakeShell>) => post.mock.calls.map(([m]) => [m.cmd, m.args]);

describe('deleteItems', () => {
  it('empties the selection, ends the delete mode and reloads after a deletion', async () => {
    const post = installFakeShell(async () => 2);
    const { store, reloads, actions } = fakeRoot({ selectedIds: ['a', 'b'], deleteSelectMode: true });
    await actions.deleteItems(['a', 'b']);
    expect(sent(post)).toEqual([['delete_videos', { videoIds: ['a', 'b'] }]]);
    expect(store.selectedIds).toEqual([]);
    expect(store.deleteSelectMode).toBe(false);
    expect(reloads.library).toBe(1);
    expect(reloads.playlists).toBe(1);
    expect(alerts).toEqual([]);
  });

  it('reloads the library and tells the user when the deletion fails', async () => {
    installFakeShell(async () => {
      throw new Error('FOREIGN KEY constraint failed');
    });
    const { store, reloads, actions } = fakeRoot({
      selectedIds: ['a', 'b'],
      deleteSelectMode: true,
      activePlaylistId: 'p',
    });
    await actions.deleteItems(['a', 'b']);
    expect(reloads.library).toBe(1);
    expect(reloads.playlists).toBe(1);
    expect(reloads.playlistVideos).toBe(1);
    expect(alerts).toEqual(['動画の削除に失敗しました: FOREIGN KEY constraint failed']);
    expect(store.deleteSelectMode).toBe(true);
  });
});

describe('the waiting confirmation', () => {
  const list: Playlist = { id: 'p', name: 'Road trip', createdAt: '2024-01-01T00:00:00+00:00' };
  it.each([
    ['tag-deletion', { tag: { id: 't1', name: 'rock', count: 0 } }, 'delete_tag', { tagId: 't1' }],
    ['playlist-deletion', { playlist: list }, 'delete_playlist', { playlistId: 'p' }],
    ['item-deletion', { items: { ids: ['a', 'b'], label: '2 items' } }, 'delete_videos', { videoIds: ['a', 'b'] }],
    [
      'thumbnail-clear',
      { thumbnail: { kind: 'video', video: video({ id: 'a', mediaType: 'audio' }) } },
      'clear_custom_thumbnail',
      { videoId: 'a' },
    ],
    [
      'thumbnail-clear',
      { thumbnail: { kind: 'tag', tagId: 't1', displayName: 'rock' } },
      'clear_tag_thumbnail',
      { tagId: 't1' },
    ],
    [
      'thumbnail-clear',
      { thumbnail: { kind: 'folder', folderPath: '/m' } },
      'clear_folder_thumbnail',
      { folderPath: '/m' },
    ],
  ])('%s closes on confirming and sends %s', async (kind, payload, cmd, args) => {
    const post = installFakeShell(async () => null);
    const { store, actions } = fakeRoot({ confirmation: { kind, ...payload } });
    const confirmed = actions.confirm();
    expect(store.confirmation).toBeNull();
    await confirmed;
    expect(sent(post)[0]).toEqual([cmd, args]);
  });
});

describe('rename guards', () => {
  const music = tag('rock', 'music', 't1');
  it.each([
    ['the same name', 'rock'],
    ['blanks only', ' \u3000\u00a0 '],
    ['the same name with blanks', '  rock '],
  ])('renaming a tag to %s sends nothing', async (_, name) => {
    const post = installFakeShell(async () => null);
    const { actions } = fakeRoot({ tags: [music] });
    await actions.renameTag('t1', name);
    expect(post).not.toHaveBeenCalled();
  });

  it('renaming an unknown tag sends nothing', async () => {
    const post = installFakeShell(async () => null);
    await fakeRoot({ tags: [music] }).actions.renameTag('nope', 'jazz');
    expect(post).not.toHaveBeenCalled();
  });

  it.each([
    ['blank', '  '],
    ['unchanged', ' music '],
  ])('renaming a category to a %s name sends nothing', async (_, name) => {
    const post = installFakeShell(async () => null);
    await fakeRoot({ tags: [music] }).actions.renameCategory('music', name);
    expect(post).not.toHaveBeenCalled();
  });

  it('renaming a playlist to blanks sends nothing; any other name is sent trimmed', async () => {
    const post = installFakeShell(async () => null);
    const { actions, reloads } = fakeRoot({});
    await actions.renamePlaylist('p', '   ');
    expect(post).not.toHaveBeenCalled();
    await actions.renamePlaylist('p', ' Road trip ');
    expect(sent(post)).toEqual([['rename_playlist', { playlistId: 'p', newName: 'Road trip' }]]);
    expect(reloads.playlists).toBe(1);
  });
});

describe('tags and categories', () => {
  const rock = tag('rock', 'music', 't1');
  const jazz = tag('jazz', 'music', 't2');
  const drama = tag('drama', 'genre', 't3');

  it('renaming a tag replaces its name in the filter and reloads tags and library', async () => {
    const post = installFakeShell(async () => null);
    const { store, reloads, actions } = fakeRoot({ tags: [rock, drama], selectedTags: ['drama', 'rock'] });
    await actions.renameTag('t1', ' punk ');
    expect(sent(post)).toEqual([['rename_tag', { tagId: 't1', newName: 'punk' }]]);
    expect(store.selectedTags).toEqual(['drama', 'punk']);
    expect(reloads).toMatchObject({ tags: 1, library: 1 });
  });

  it('a refused tag rename alerts and changes nothing', async () => {
    installFakeShell(async () => {
      throw new Error('タグ名は空にできません');
    });
    const { store, reloads, actions } = fakeRoot({ tags: [rock], selectedTags: ['rock'] });
    await actions.renameTag('t1', 'punk');
    expect(alerts).toEqual(['タグ名の変更に失敗しました: タグ名は空にできません']);
    expect(store.selectedTags).toEqual(['rock']);
    expect(reloads.tags).toBe(0);
  });

  it('deleting a selected tag removes its name from the filter', async () => {
    installFakeShell(async () => null);
    const { store, reloads, actions } = fakeRoot({ tags: [rock, drama], selectedTags: ['rock', 'drama'] });
    await actions.deleteTag('t1');
    expect(store.selectedTags).toEqual(['drama']);
    expect(reloads).toMatchObject({ tags: 1, library: 1 });
  });

  it('asks for a tag deletion with the number of items of both media types that carry it', () => {
    const items: Video[] = [
      video({ id: 'a', tags: [rock] }),
      video({ id: 'b', tags: [rock, drama], mediaType: 'audio' }),
      video({ id: 'c', tags: [drama] }),
    ];
    const { store, actions } = fakeRoot({ tags: [rock, drama], allVideos: items });
    const asked = { kind: 'tag-deletion', tag: { id: 't1', name: 'rock', count: 2 } };
    actions.requestTagDeletion('t1');
    expect(store.confirmation).toEqual(asked);
    actions.requestTagDeletion('unknown');
    expect(store.confirmation).toEqual(asked);
  });

  it('deleting a category clears its order entry, collapsed mark, tab and tag names from the filter', async () => {
    const post = installFakeShell(async () => 2);
    const { store, reloads, actions } = fakeRoot({
      tags: [rock, jazz, drama],
      categoryOrder: ['genre', 'music'],
      collapsedCategories: new Set(['music', 'genre']),
      selectedCategory: 'music',
      selectedTags: ['jazz', 'drama'],
      confirmation: { kind: 'category-deletion', category: { category: 'music', tagCount: 2 } },
    });
    await actions.confirm();
    expect(sent(post)).toEqual([['delete_category', { category: 'music' }]]);
    expect(store.confirmation).toBeNull();
    expect(store.categoryOrder).toEqual(['genre']);
    expect(localStorage.getItem('rkp_category_order')).toBe('["genre"]');
    expect([...(store.collapsedCategories as Set<string>)]).toEqual(['genre']);
    expect(localStorage.getItem('rkp_collapsed_categories')).toBe('["genre"]');
    expect(store.selectedCategory).toBeNull();
    expect(store.selectedTags).toEqual(['drama']);
    expect(reloads).toMatchObject({ tags: 1, library: 1 });
  });

  it('renaming a category onto an existing one keeps that name once in the order', async () => {
    installFakeShell(async () => 1);
    const { store, actions } = fakeRoot({
      tags: [rock, drama],
      categoryOrder: ['music', 'genre', 'film'],
      collapsedCategories: new Set(['music']),
      selectedCategory: 'music',
    });
    await actions.renameCategory('music', 'genre');
    expect(store.categoryOrder).toEqual(['genre', 'film']);
    expect([...(store.collapsedCategories as Set<string>)]).toEqual(['genre']);
    expect(store.selectedCategory).toBe('genre');
    expect(JSON.parse(localStorage.getItem('rkp_category_order')!)).toEqual(['genre', 'film']);
  });

  it('the tag editor adds and removes a tag on the open item and alerts a failure with the right prefix', async () => {
    const item = video({ id: 'v', tags: [rock] });
    let fail = false;
    const post = installFakeShell(async () => {
      if (fail) throw new Error('no such video');
      return null;
    });
    const { store, actions, reloads } = fakeRoot({ openVideo: item });
    await actions.toggleItemTag('v', jazz, true);
    expect((store.openVideo as Video).tags.map((t: Tag) => t.id)).toEqual(['t1', 't2']);
    await actions.toggleItemTag('v', rock, false);
    expect((store.openVideo as Video).tags.map((t: Tag) => t.id)).toEqual(['t2']);
    expect(sent(post).map(([cmd]) => cmd)).toEqual(['add_tag_to_video', 'remove_tag_from_video']);
    expect(reloads.library).toBe(2);
    fail = true;
    await actions.toggleItemTag('v', rock, true);
    await actions.toggleItemTag('v', jazz, false);
    expect(alerts).toEqual(['タグの追加に失敗しました: no such video', 'タグの削除に失敗しました: no such video']);
  });

  it('the sidebar add button starts the bulk tag mode while no item is open', async () => {
    const post = installFakeShell(async () => null);
    const { store, actions } = fakeRoot({ selectedIds: ['a'], deleteSelectMode: true, batchThumbnailMode: true });
    await actions.handleAddTag(rock);
    expect(post).not.toHaveBeenCalled();
    expect(store).toMatchObject({
      bulkTagMode: true,
      bulkTag: rock,
      deleteSelectMode: false,
      batchThumbnailMode: false,
      selectedIds: [],
    });
  });
});

describe('playlists and ratings', () => {
  const list: Playlist = { id: 'p', name: 'Road trip', createdAt: '2024-01-01T00:00:00+00:00' };

  it('deleting the active playlist leaves it', async () => {
    installFakeShell(async () => null);
    const { store, reloads, actions } = fakeRoot({ playlists: [list], activePlaylistId: 'p', playlistVideoIds: ['a'] });
    await actions.deletePlaylist('p');
    expect(store.activePlaylistId).toBeNull();
    expect(store.playlistVideoIds).toEqual([]);
    expect(reloads.playlists).toBe(1);
  });

  it('a rating is patched into the lists without a reload', async () => {
    installFakeShell(async () => null);
    const item = video({ id: 'a' });
    const { store, reloads, actions } = fakeRoot({ allVideos: [item, video({ id: 'b' })], openVideo: item });
    await actions.updateRating('a', -2);
    expect((store.allVideos as Video[]).map((v) => v.rating)).toEqual([-2, 0]);
    expect((store.openVideo as Video).rating).toBe(-2);
    expect(reloads.library).toBe(0);
  });
});

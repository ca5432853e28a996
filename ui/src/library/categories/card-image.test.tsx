// @vitest-environment jsdom
import { act, createElement } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { Tag } from '../../lib/records';
import { FoldersView } from '../folders/FoldersView';
import { libraryGroups, sortedFolders } from '../../model/library-groups';
import { tag, video } from '../../lib/library-fixture.test-util';
import type { FoldersViewProps } from '../folders/FoldersView';
import type { CategoriesViewProps } from './CategoriesView';
import { cardImageUrl } from './card-image';
import { CategoriesView } from './CategoriesView';

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

it.each([
  ['a page-made image', '#quad', '#quad'],
  ['a web address', 'http://example.test/a.webp', 'http://example.test/a.webp'],
  ['a file', '/d/card.webp', `${encodeURIComponent('/d/card.webp')}?t=7`],
])('addresses %s', (_, source, expected) => {
  expect(cardImageUrl(source, 7)).toBe(expected);
});

// A view is drawn again for every registration progress event; its card images must keep their
// address until the core answers anew, or each event fetches every image again.
describe('card image stamps', () => {
  let root: Root;
  let container: HTMLDivElement;
  let now = 1000;
  const draw = (element: ReturnType<typeof createElement>) => act(() => root.render(element));
  const sources = () => [...container.querySelectorAll('img')].map((img) => img.getAttribute('src'));

  beforeEach(() => {
    container = document.createElement('div');
    root = createRoot(container);
    vi.spyOn(Date, 'now').mockImplementation(() => ++now);
  });
  afterEach(() => {
    act(() => root.unmount());
    vi.restoreAllMocks();
  });

  const noop = () => {};
  const withCard = (t: Tag): Tag => ({ ...t, representativeThumbnail: `/cards/${t.id}.webp` });
  const items = [video({ id: 'v', videoUrl: '/m/A/v.mp4', thumbnailUrl: '/thumbs/v.webp' })];

  const categories = (tags: Tag[], refreshKey = 1): CategoriesViewProps => ({
    tags: { tags, tagsLoading: false, categoryOrder: ['genre'], selectedCategory: null, setSelectedCategory: noop },
    library: { libraryLoading: false, refreshKey },
    filters: { selectedTags: [] },
    lists: { currentList: items, itemsByTag: libraryGroups(items, 'video').byTag },
    preferences: { thumbnailSize: 'medium' },
    navigation: { lastOpenedTagId: null, openTagFilter: noop },
    intake: { setTagCardImage: async () => {} },
    actions: { requestTagDeletion: noop },
    dialogs: { openContextMenu: noop, requestThumbnailClear: noop },
  });

  it('keeps tag tile images until the tag list is answered again', () => {
    const tags = [withCard(tag('Live')), withCard(tag('Rock'))];
    draw(createElement(CategoriesView, categories(tags)));
    const first = sources();
    expect(first).toHaveLength(2);
    draw(createElement(CategoriesView, categories(tags)));
    expect(sources()).toEqual(first);
    draw(createElement(CategoriesView, categories(tags.map((t) => ({ ...t })))));
    expect(sources()).not.toEqual(first);
  });

  it('keeps folder tile images until the card map is answered again or refreshKey changes', () => {
    const groups = libraryGroups(items, 'video').byFolder;
    const folders = (thumbnails: Record<string, string>, refreshKey = 1): FoldersViewProps => ({
      library: { libraryLoading: false, folderThumbnails: thumbnails, missingFolderPaths: new Set(), refreshKey },
      lists: { folderGroups: groups, sortedFolders: sortedFolders(groups) },
      filters: { selectedTags: [], showNoTags: false },
      preferences: { thumbnailSize: 'medium' },
      navigation: { lastOpenedFolder: null, openFolderFilter: async () => {} },
      intake: {
        unregisteredCounts: {},
        unregisteredScanRunning: false,
        scanUnregisteredCounts: async () => {},
        openFolderNewFiles: async () => {},
        setFolderCardImage: async () => {},
      },
      dialogs: { requestItemDeletion: noop, openContextMenu: noop, requestThumbnailClear: noop },
    });
    const thumbnails = { '/m/A': '/cards/a.webp' };
    draw(createElement(FoldersView, folders(thumbnails)));
    const first = sources();
    draw(createElement(FoldersView, folders(thumbnails)));
    expect(sources()).toEqual(first);
    draw(createElement(FoldersView, folders({ ...thumbnails })));
    const second = sources();
    expect(second).not.toEqual(first);
    draw(createElement(FoldersView, folders({ ...thumbnails }, 2)));
    expect(sources()).not.toEqual(second);
  });
});

import { bench, describe } from 'vitest';
import { currentList } from '../src/model/current-list';
import { libraryGroups, sortedFolders } from '../src/model/library-groups';
import { TitleOrder } from '../src/model/title-order';
import { noFilters } from '../src/model/list-fixture.test-util';
import { syntheticLibrary } from './library-fixture';

const count = 100_000;
const library = syntheticLibrary(count);
const titles = library.map((video) => video.title);
// Camera and recorder names share long prefixes, which makes each collation step longer.
const prefixedTitles = titles.map((title, at) => `VID_2024${String(at).padStart(6, '0')} ${title}`);

// Warm the per-library keys once, as the root view does after the library loads.
for (const sortKey of ['title', 'date', 'rating', 'duration'] as const) {
  currentList(library, { ...noFilters, sortKey });
}

// A new tag list each time, so the list is made again rather than taken as the one last made.
const made = (filters: typeof noFilters) =>
  currentList(library, { ...filters, selectedTags: [...filters.selectedTags] });

describe(`currentList over ${count} items, keys cached`, () => {
  bench('no filter, title ascending', () => {
    made(noFilters);
  });
  bench('search "live", date descending', () => {
    made({ ...noFilters, searchText: 'live', sortKey: 'date', sortOrder: 'desc' });
  });
  bench('tag "tag 7" and rating 2, duration ascending', () => {
    made({ ...noFilters, selectedTags: ['tag 7'], ratingFilter: 2, sortKey: 'duration' });
  });
  bench('playlist of 5,000 entries', () => {
    const playlistVideoIds = library.slice(0, 5000).map((video) => video.id);
    made({ ...noFilters, activePlaylistId: 'p', playlistVideoIds });
  });
});

describe(`library reload: new list of ${count} known titles, keys rebuilt`, () => {
  bench('title ascending', () => {
    currentList([...library], noFilters);
  });
  bench('date descending', () => {
    currentList([...library], { ...noFilters, sortKey: 'date', sortOrder: 'desc' });
  });
});

describe(`first collation of ${count} titles in a run`, () => {
  bench('TitleOrder from scratch', () => {
    new TitleOrder().ranksOf(titles);
  });
  bench('TitleOrder from scratch, titles sharing a prefix', () => {
    new TitleOrder().ranksOf(prefixedTitles);
  });
});

describe(`folder groups over ${count} items`, () => {
  bench('group and sort folders', () => {
    sortedFolders(libraryGroups([...library], 'video').byFolder);
  });
});

import { describe, expect, it } from 'vitest';
import type { Video } from '../lib/records';
import { runToEnd } from '../lib/slices';
import {
  currentList,
  firstScreenFor,
  firstScreenSteps,
  prepareCurrentListSteps,
  type ListFilters,
  type UnbuiltLibrary,
} from './current-list';
import { tag, video } from '../lib/library-fixture.test-util';
import { noFilters } from './list-fixture.test-util';

const ids = (list: readonly Video[]) => list.map((v) => v.id);
const listOf = (all: readonly Video[], filters: Partial<ListFilters>) =>
  ids(currentList(all, { ...noFilters, ...filters }));

describe('currentList filters', () => {
  const live1 = tag('Live', 'genre');
  const live2 = tag('Live', 'venue');
  const a = tag('A');
  const b = tag('B');
  const c = tag('C');
  const library = [
    video({ id: 'xabcx', tags: [a], rating: 3 }),
    video({ id: 'ABCD', tags: [a, b, c], rating: -3 }),
    video({ id: 'song', mediaType: 'audio', title: 'abc song' }),
    video({ id: 'plain', videoUrl: '/media/abc/plain.mp4', rating: undefined as unknown as number }),
    video({ id: 'gig', tags: [live1] }),
    video({ id: 'show', tags: [live2], mediaType: undefined as unknown as string }),
  ];

  it.each<[string, Partial<ListFilters>, string[]]>([
    ['no filter: the media type, by title', {}, ['ABCD', 'gig', 'plain', 'show', 'xabcx']],
    ['audio only', { mediaType: 'audio' }, ['song']],
    ['search in titles only, any case', { searchText: 'ABC' }, ['ABCD', 'xabcx']],
    ['every selected tag name must be present', { selectedTags: ['A', 'B'] }, ['ABCD']],
    ['tag names are case-sensitive', { selectedTags: ['a'] }, []],
    ['one name selects tags of every category', { selectedTags: ['Live'] }, ['gig', 'show']],
    ['no-tag mode ignores the selected names', { showNoTags: true, selectedTags: ['A'] }, ['plain']],
    ['rating 0 includes an absent rating', { ratingFilter: 0 }, ['gig', 'plain', 'show']],
    ['rating -3', { ratingFilter: -3 }, ['ABCD']],
  ])('%s', (_, filters, expected) => {
    expect(listOf(library, filters)).toEqual(expected);
  });

  it('keeps only the exact folder, not its subfolders or another spelling', () => {
    const files = ['/clips/a.mp4', '/clips/sub/c.mp4', '/Clips/d.mp4', '/clips/b.mkv', '/clipsx/e.mp4'];
    const all = files.map((path, at) => video({ id: `v${at}`, videoUrl: path }));
    expect(listOf(all, { selectedFolder: '/clips' })).toEqual(['v0', 'v3']);
  });

  it('puts files at the root in the folder "/"', () => {
    const all = [video({ id: 'root', videoUrl: '/a.mp4' }), video({ id: 'deep', videoUrl: '/x/a.mp4' })];
    expect(listOf(all, { selectedFolder: '/' })).toEqual(['root']);
  });
});

describe('currentList order', () => {
  it('sorts titles by locale without numeric runs: Clip 10 before Clip 2', () => {
    const all = ['Clip 2', 'clip 1', 'Clip 10', 'Äpfel', 'Zebra'].map((title, at) => video({ id: `t${at}`, title }));
    const titles = (order: 'asc' | 'desc') => currentList(all, { ...noFilters, sortOrder: order }).map((v) => v.title);
    expect(titles('asc')).toEqual(['Äpfel', 'clip 1', 'Clip 10', 'Clip 2', 'Zebra']);
    expect(titles('desc')).toEqual(['Zebra', 'Clip 2', 'Clip 10', 'clip 1', 'Äpfel']);
  });

  it('keeps the source order of equal keys in both directions', () => {
    // The NFC and NFD spellings of "é" collate equal.
    const all = [
      video({ id: 'n1', rating: 1, title: 'caf\u00e9' }),
      video({ id: 'top', rating: 3, title: 'zz' }),
      video({ id: 'n2', rating: 1, title: 'cafe\u0301' }),
      video({ id: 'n3', rating: 1, title: 'caf\u00e9' }),
    ];
    expect(listOf(all, { sortKey: 'rating', sortOrder: 'desc' })).toEqual(['top', 'n1', 'n2', 'n3']);
    expect(listOf(all, { sortKey: 'rating', sortOrder: 'asc' })).toEqual(['n1', 'n2', 'n3', 'top']);
    expect(listOf(all, { sortKey: 'title', sortOrder: 'asc' })).toEqual(['n1', 'n2', 'n3', 'top']);
    expect(listOf(all, { sortKey: 'title', sortOrder: 'desc' })).toEqual(['top', 'n1', 'n2', 'n3']);
  });

  it('sorts by the instant of the stamp to the millisecond, whatever its fraction length', () => {
    const stamps = {
      nine: '2024-05-01T10:00:00.123456789+00:00',
      whole: '2024-05-01T12:00:00+02:00',
      six: '2024-05-01T10:00:00.123999+00:00',
      three: '2024-05-01T10:00:00.500+00:00',
      subMs: '2024-05-01T10:00:00.000999Z',
      older: '2023-12-31T23:59:59.999+00:00',
      leap: '2024-02-29T00:00:00+00:00',
    };
    const all = Object.entries(stamps).map(([id, createdAt]) => video({ id, createdAt }));
    expect(listOf(all, { sortKey: 'date' })).toEqual(['older', 'leap', 'whole', 'subMs', 'nine', 'six', 'three']);
    expect(listOf(all, { sortKey: 'date', sortOrder: 'desc' })).toEqual([
      'three',
      'nine',
      'six',
      'whole',
      'subMs',
      'leap',
      'older',
    ]);
  });

  it('keeps the source order of stamps equal to the millisecond in both directions', () => {
    const all = [
      video({ id: 'later-ns', createdAt: '2024-01-01T00:00:00.000900000+00:00' }),
      video({ id: 'earlier-ns', createdAt: '2024-01-01T00:00:00.000123456+00:00' }),
    ];
    for (const sortOrder of ['asc', 'desc'] as const) {
      expect(listOf(all, { sortKey: 'date', sortOrder })).toEqual(['later-ns', 'earlier-ns']);
      expect(listOf([...all].reverse(), { sortKey: 'date', sortOrder })).toEqual(['earlier-ns', 'later-ns']);
    }
  });

  it('sorts by duration', () => {
    const all = [90, 5, 3600, 60].map((duration, at) => video({ id: `d${duration}`, duration, title: `${at}` }));
    expect(listOf(all, { sortKey: 'duration' })).toEqual(['d5', 'd60', 'd90', 'd3600']);
  });

  it('follows a rating change made by replacing the library list', () => {
    const all = [video({ id: 'a', rating: 1 }), video({ id: 'b', rating: 2 })];
    expect(listOf(all, { sortKey: 'rating' })).toEqual(['a', 'b']);
    const patched = all.map((v) => (v.id === 'a' ? { ...v, rating: 3 } : v));
    expect(listOf(patched, { sortKey: 'rating' })).toEqual(['b', 'a']);
    expect(listOf(patched, { ratingFilter: 3 })).toEqual(['a']);
  });
});

describe('currentList in a playlist', () => {
  const all = [
    video({ id: 'a', title: 'A' }),
    video({ id: 'b', title: 'B', rating: 2 }),
    video({ id: 'c', title: 'C' }),
    video({ id: 'tune', mediaType: 'audio' }),
  ];
  const playlist = { activePlaylistId: 'p1', playlistVideoIds: ['c', 'gone', 'tune', 'a', 'b'] };

  it('keeps the playlist order whatever the sort, skipping deleted and other-type entries', () => {
    expect(listOf(all, { ...playlist, sortKey: 'title', sortOrder: 'desc' })).toEqual(['c', 'a', 'b']);
    expect(listOf(all, { ...playlist, mediaType: 'audio' })).toEqual(['tune']);
  });

  it('still applies the filters', () => {
    expect(listOf(all, { ...playlist, ratingFilter: 2 })).toEqual(['b']);
  });
});

describe('a newly loaded library', () => {
  it('is prepared a step at a time for the filters last asked for, and then shown as prepared', () => {
    const filters: ListFilters = { ...noFilters, sortKey: 'title', sortOrder: 'desc' };
    currentList([video({ id: 'old' })], filters);
    const loaded = Array.from({ length: 5000 }, (_, at) =>
      video({ id: `v${at}`, title: `Item ${(at * 7919) % 5000}` }),
    );
    const steps = prepareCurrentListSteps(loaded);
    let pauses = 0;
    while (!steps.next().done) pauses++;
    expect(pauses).toBeGreaterThan(5);
    // The root view asks again with a filter object of its own.
    const shown = currentList(loaded, { ...filters });
    // Titles that differ only in their digits collate as plain text does.
    expect(ids(shown)).toEqual(ids([...loaded].sort((a, b) => (a.title < b.title ? 1 : -1))));
    expect(currentList(loaded, { ...filters, sortOrder: 'asc' })).toEqual([...shown].reverse());
  });
});

describe('the first screen of a library still loading', () => {
  // Ties of every key: repeated and collator-equal titles (NFC and NFD "é"), few ratings, durations
  // and instants, an unreadable stamp, and both media types.
  const titles = ['b', 'caf\u00e9', 'A', 'cafe\u0301', 'a', 'Zebra', 'b', '\u00e9t\u00e9', 'Clip 10', 'Clip 2'];
  const stamps = [
    '2024-01-01T00:00:00+00:00',
    'not a stamp',
    '2023-06-01T00:00:00.000900+00:00',
    '2023-06-01T00:00:00.000100+00:00',
  ];
  const all = Array.from({ length: 60 }, (_, at) =>
    video({
      id: `v${at}`,
      title: titles[at % titles.length] as string,
      rating: ((at * 7) % 3) - 1,
      duration: (at * 5) % 4,
      createdAt: stamps[(at * 3) % stamps.length] as string,
      mediaType: at % 4 === 1 ? 'audio' : 'video',
    }),
  );
  // The records stand in for the columns they are built from.
  const unbuilt: UnbuiltLibrary = {
    count: all.length,
    *fieldSteps(key) {
      return all.map((item) => item[key]);
    },
    recordsAt: (positions) => positions.map((at) => all[at] as Video),
  };
  const size = 7;
  /** The first screen for `filters`, as the root view asks for them while the library is empty. */
  const firstScreen = (filters: ListFilters) => {
    currentList([], filters);
    return runToEnd(firstScreenSteps(unbuilt, size));
  };

  const sortings = (['title', 'date', 'rating', 'duration'] as const).flatMap((sortKey) =>
    (['asc', 'desc'] as const).map((sortOrder) => ({ sortKey, sortOrder })),
  );
  it.each(
    sortings.flatMap((sorting) =>
      [{}, { mediaType: 'audio' as const }, { ratingFilter: 0 }, { mediaType: 'audio' as const, ratingFilter: 1 }].map(
        (filter) =>
          [
            `${sorting.sortKey} ${sorting.sortOrder} ${JSON.stringify(filter)}`,
            { ...noFilters, ...sorting, ...filter },
          ] as const,
      ),
    ),
  )('is exactly the head of the whole list: %s', (_, filters) => {
    const screen = firstScreen(filters);
    expect(screen?.filters).toBe(filters);
    expect(ids(screen?.list ?? [])).toEqual(ids(currentList(all, filters).slice(0, size)));
  });

  it.each<[string, Partial<ListFilters>]>([
    ['a playlist', { activePlaylistId: 'p1', playlistVideoIds: ['v1'] }],
    ['a search', { searchText: 'a' }],
    ['tags', { selectedTags: ['x'] }],
    ['items without tags', { showNoTags: true }],
    ['a folder', { selectedFolder: '/media' }],
  ])('is not made under %s: the view waits for the whole list', (_, filters) => {
    expect(firstScreen({ ...noFilters, ...filters })).toBeUndefined();
  });

  it('is not made for a library that fits on it', () => {
    currentList([], noFilters);
    expect(runToEnd(firstScreenSteps({ ...unbuilt, count: size }, size))).toBeUndefined();
  });

  it('is shown only while the filters are those it was made for', () => {
    const screen = firstScreen(noFilters) ?? null;
    expect(firstScreenFor(screen, { ...noFilters })).toBe(screen?.list);
    expect(firstScreenFor(screen, { ...noFilters, searchText: 'c' })).toBeNull();
    expect(firstScreenFor(null, noFilters)).toBeNull();
  });
});

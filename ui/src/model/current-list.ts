// The filtered and sorted list the Videos view shows and the players take as their queue.
//
// Per-item keys (lower-cased title, folder, sort ranks) are computed once per library list and
// cached by its identity, so a filter or sort change only walks the items and sorts plain numbers.

import { parentFolderOf } from '../lib/folder-key';
import type { Tag, Video } from '../lib/records';
import type { MediaType } from '../lib/settings';
import { inBatches, runToEnd, type Steps } from '../lib/slices';
import { parseStamp } from '../lib/timestamp';
import type { ListFields } from '../lib/video-columns';
import { TitleOrder } from './title-order';

export type SortKey = 'title' | 'date' | 'rating' | 'duration';
export type SortOrder = 'asc' | 'desc';
export type RatingFilter = 'all' | number;

export interface ListFilters {
  activePlaylistId: string | null;
  playlistVideoIds: readonly string[];
  mediaType: MediaType;
  searchText: string;
  showNoTags: boolean;
  selectedTags: readonly string[];
  selectedFolder: string | null;
  ratingFilter: RatingFilter;
  sortKey: SortKey;
  sortOrder: SortOrder;
}

export const mediaTypeOf = (video: Video): string => video.mediaType ?? 'video';
export const ratingOf = (video: Video): number => video.rating ?? 0;

interface LibraryKeys {
  lowerTitles?: string[];
  folders?: string[];
  positionById?: Map<string, number>;
  ranks: Partial<Record<SortKey, Float64Array>>;
  /** The list last made of this library, and the filters it was made for. */
  made?: { filters: ListFilters; list: Video[] };
}

const keysByLibrary = new WeakMap<readonly Video[], LibraryKeys>();
const titleOrder = new TitleOrder();
// The filters of the list last asked for: a newly loaded library is prepared for them.
let lastFilters: ListFilters | undefined;

export function currentList(allVideos: readonly Video[], filters: ListFilters): Video[] {
  lastFilters = filters;
  const made = libraryKeys(allVideos).made;
  if (made && sameFilters(made.filters, filters)) return made.list;
  return runToEnd(currentListSteps(allVideos, filters));
}

/**
 * Makes the current list of a newly loaded library a slice at a time, for the filters last asked
 * for, so that showing the library finds it made. Collating the titles of the default sort is the
 * costliest part on a large library.
 */
export function* prepareCurrentListSteps(allVideos: readonly Video[]): Steps<void> {
  if (lastFilters) yield* currentListSteps(allVideos, lastFilters);
}

function* currentListSteps(allVideos: readonly Video[], filters: ListFilters): Steps<Video[]> {
  const keys = libraryKeys(allVideos);
  const inPlaylist = filters.activePlaylistId !== null;
  const source = inPlaylist ? playlistPositions(allVideos, keys, filters.playlistVideoIds) : undefined;
  const kept = yield* keptPositionsSteps(allVideos, keys, filters, source);
  let ordered = kept;
  // Ranking, sorting and listing 100,000 items each take a step of their own.
  if (!inPlaylist) {
    const ranks = yield* sortRankSteps(allVideos, keys, filters.sortKey);
    yield;
    ordered = sortedPositions(kept, ranks, filters.sortOrder);
    yield;
  }
  const list = new Array<Video>(ordered.length);
  yield* inBatches(ordered.length, (from, to) => {
    for (let at = from; at < to; at++) list[at] = allVideos[ordered[at] as number] as Video;
  });
  keys.made = { filters, list };
  return list;
}

/** The head of a list, made before the library's records are, and the filters it was made for. */
export interface FirstScreen {
  filters: ListFilters;
  list: Video[];
}

/** One field of every item, in library order. */
type FieldColumns = <K extends keyof ListFields>(key: K) => Steps<readonly ListFields[K][]>;

/** A library whose records are not built yet: its fields, and its records built when asked for. */
export interface UnbuiltLibrary {
  count: number;
  fieldSteps: FieldColumns;
  recordsAt(positions: readonly number[]): Video[];
}

/**
 * The first `size` items of the list the filters last asked for make, exactly as the whole list will
 * begin, chosen without building every record or collating every title. Only for a library larger
 * than that and for the filters that need no more than the media type and the rating: under a
 * playlist, a search, tags or a folder the view waits for the whole list.
 */
export function* firstScreenSteps(library: UnbuiltLibrary, size: number): Steps<FirstScreen | undefined> {
  const filters = lastFilters;
  // A library that fits on the first screen is shown whole as soon.
  if (!filters || !readsOnlyFields(filters) || library.count <= size) return undefined;
  const mediaTypes = yield* library.fieldSteps('mediaType');
  const ratings = filters.ratingFilter === 'all' ? undefined : yield* library.fieldSteps('rating');
  const passes = (position: number) =>
    (mediaTypes[position] ?? 'video') === filters.mediaType &&
    (ratings === undefined || (ratings[position] ?? 0) === filters.ratingFilter);
  const head =
    filters.sortKey === 'title'
      ? yield* headByTitleSteps(yield* library.fieldSteps('title'), passes, filters.sortOrder, size)
      : yield* headByRankSteps(library, passes, filters.sortKey, filters.sortOrder, size);
  yield;
  return { filters, list: library.recordsAt(head) };
}

function readsOnlyFields(filters: ListFilters): boolean {
  return (
    filters.activePlaylistId === null &&
    filters.searchText === '' &&
    !filters.showNoTags &&
    filters.selectedTags.length === 0 &&
    filters.selectedFolder === null
  );
}

/**
 * The `size` positions that pass and come first by title, kept in order as the items go by: the
 * comparison the title ranks follow, equal titles in source order in both directions.
 */
function* headByTitleSteps(
  titles: readonly string[],
  passes: (position: number) => boolean,
  order: SortOrder,
  size: number,
): Steps<number[]> {
  const sign = order === 'asc' ? 1 : -1;
  // First to last; a later position goes after an equal title.
  const head: number[] = [];
  const comesAfter = (title: string, at: number) =>
    sign * titleOrder.compare(title, titles[head[at] as number] as string) >= 0;
  yield* inBatches(titles.length, (from, to) => {
    for (let position = from; position < to; position++) {
      if (!passes(position)) continue;
      const title = titles[position] as string;
      if (head.length === size && comesAfter(title, size - 1)) continue;
      let low = 0;
      let high = head.length;
      while (low < high) {
        const middle = (low + high) >>> 1;
        if (comesAfter(title, middle)) low = middle + 1;
        else high = middle;
      }
      head.splice(low, 0, position);
      if (head.length > size) head.pop();
    }
  });
  return head;
}

/** The `size` positions that pass and come first by the ranks the whole list sorts by. */
function* headByRankSteps(
  library: UnbuiltLibrary,
  passes: (position: number) => boolean,
  sortKey: Exclude<SortKey, 'title'>,
  order: SortOrder,
  size: number,
): Steps<number[]> {
  const kept: number[] = [];
  yield* inBatches(library.count, (from, to) => {
    for (let position = from; position < to; position++) if (passes(position)) kept.push(position);
  });
  return sortedPositions(kept, yield* rankSteps((key) => library.fieldSteps(key), sortKey), order).slice(0, size);
}

/** The first screen's list while it is what the filters ask for, else null. */
export function firstScreenFor(screen: FirstScreen | null, filters: ListFilters): Video[] | null {
  return screen && sameFilters(screen.filters, filters) ? screen.list : null;
}

function sameFilters(a: ListFilters, b: ListFilters): boolean {
  return (Object.keys(a) as (keyof ListFilters)[]).every((key) => a[key] === b[key]);
}

/** Keys are made on first use, so a reload pays only for the filters and the sort in effect. */
function libraryKeys(allVideos: readonly Video[]): LibraryKeys {
  let keys = keysByLibrary.get(allVideos);
  if (!keys) {
    keys = { ranks: {} };
    keysByLibrary.set(allVideos, keys);
  }
  return keys;
}

/** The playlist's entries in playlist order; ids whose item is gone are dropped. */
function playlistPositions(allVideos: readonly Video[], keys: LibraryKeys, ids: readonly string[]) {
  keys.positionById ??= new Map(allVideos.map((video, position) => [video.id, position]));
  const positions: number[] = [];
  for (const id of ids) {
    const position = keys.positionById.get(id);
    if (position !== undefined) positions.push(position);
  }
  return positions;
}

function* keptPositionsSteps(
  allVideos: readonly Video[],
  keys: LibraryKeys,
  filters: ListFilters,
  source: readonly number[] | undefined,
): Steps<number[]> {
  const search = filters.searchText.toLowerCase();
  const { selectedFolder, ratingFilter, showNoTags } = filters;
  const lowerTitles = search === '' ? undefined : lowerTitlesOf(allVideos, keys);
  const folders = selectedFolder === null ? undefined : foldersOf(allVideos, keys);
  const tagNames = showNoTags ? [] : filters.selectedTags;
  const kept: number[] = [];
  yield* inBatches(source ? source.length : allVideos.length, (from, to) => {
    for (let at = from; at < to; at++) {
      const position = source ? (source[at] as number) : at;
      const video = allVideos[position] as Video;
      if (mediaTypeOf(video) !== filters.mediaType) continue;
      if (lowerTitles && !(lowerTitles[position] as string).includes(search)) continue;
      if (showNoTags ? video.tags.length > 0 : !hasEveryTag(video.tags, tagNames)) continue;
      if (folders && folders[position] !== selectedFolder) continue;
      if (ratingFilter !== 'all' && ratingOf(video) !== ratingFilter) continue;
      kept.push(position);
    }
  });
  return kept;
}

function lowerTitlesOf(allVideos: readonly Video[], keys: LibraryKeys): string[] {
  keys.lowerTitles ??= allVideos.map((video) => video.title.toLowerCase());
  return keys.lowerTitles;
}

function foldersOf(allVideos: readonly Video[], keys: LibraryKeys): string[] {
  keys.folders ??= allVideos.map((video) => parentFolderOf(video.videoUrl));
  return keys.folders;
}

/** Tags are matched by name, so two tags sharing a name select together. */
export function hasEveryTag(tags: readonly Tag[], names: readonly string[]): boolean {
  for (const name of names) {
    let found = false;
    for (const tag of tags) {
      if (tag.name === name) {
        found = true;
        break;
      }
    }
    if (!found) return false;
  }
  return true;
}

function* sortRankSteps(allVideos: readonly Video[], keys: LibraryKeys, sortKey: SortKey): Steps<Float64Array> {
  let ranks = keys.ranks[sortKey];
  if (!ranks) {
    ranks = yield* rankSteps(recordFieldSteps(allVideos), sortKey);
    keys.ranks[sortKey] = ranks;
  }
  return ranks;
}

function recordFieldSteps(allVideos: readonly Video[]): FieldColumns {
  return function* (key) {
    return allVideos.map((video) => video[key]);
  };
}

function* rankSteps(field: FieldColumns, sortKey: SortKey): Steps<Float64Array> {
  switch (sortKey) {
    case 'title': {
      // The run-wide order also ranks titles no longer in the library; re-rank to 0..n-1.
      const order = yield* titleOrder.rankSteps(yield* field('title'));
      yield; // the re-ranking sorts them all: a step of its own
      return denseRanks(order);
    }
    case 'rating':
      return denseRanks(Float64Array.from(yield* field('rating'), (rating) => rating ?? 0));
    case 'duration':
      return denseRanks(Float64Array.from(yield* field('duration')));
    case 'date':
      return instantRanks(yield* field('createdAt'));
  }
}

/**
 * Ranks stamps by their instant to the millisecond: digits below it do not order items, so
 * stamps equal to the millisecond keep their source order. Stamps that do not parse rank before
 * all others.
 */
function instantRanks(stamps: readonly string[]): Float64Array {
  return denseRanks(
    Float64Array.from(stamps, (stamp) => {
      const instant = parseStamp(stamp);
      // Exact for every year below 285,000.
      return instant ? instant.seconds * 1000 + Math.floor(instant.nanos / 1e6) : Number.NEGATIVE_INFINITY;
    }),
  );
}

/** Equal values share a rank; ranks count distinct values from 0, so they stay below the item count. */
function denseRanks(values: Float64Array): Float64Array {
  const distinct = Float64Array.from(values).sort();
  let size = 0;
  for (const value of distinct) {
    if (size === 0 || value !== distinct[size - 1]) distinct[size++] = value;
  }
  const table = distinct.subarray(0, size);
  return values.map((value) => lowerBound(table, value));
}

function lowerBound(sorted: Float64Array, value: number): number {
  let low = 0;
  let high = sorted.length;
  while (low < high) {
    const middle = (low + high) >>> 1;
    if ((sorted[middle] as number) < value) low = middle + 1;
    else high = middle;
  }
  return low;
}

/**
 * Sorts positions by rank; equal ranks keep their source order in both directions. Rank and
 * position are packed into one number so that the engine's native numeric sort does the work
 * (exact while the item count squared stays below 2^53).
 */
function sortedPositions(positions: readonly number[], ranks: Float64Array, order: SortOrder): number[] {
  const span = ranks.length;
  const packed = new Float64Array(positions.length);
  for (let at = 0; at < positions.length; at++) {
    const position = positions[at] as number;
    const rank = ranks[position] as number;
    packed[at] = (order === 'asc' ? rank : span - rank) * span + position;
  }
  packed.sort();
  const sorted = new Array<number>(packed.length);
  for (let at = 0; at < packed.length; at++) sorted[at] = (packed[at] as number) % span;
  return sorted;
}

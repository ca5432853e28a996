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

export const mediaTypeOf = (video: Pick<Video, 'mediaType'>): string => video.mediaType ?? 'video';
export const ratingOf = (video: Pick<Video, 'rating'>): number => video.rating ?? 0;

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
  const ordered = inPlaylist
    ? kept
    : sortedPositions(kept, yield* sortRankSteps(allVideos, keys, filters.sortKey), filters.sortOrder);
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

/** A library whose records are built on demand, and the fields that order and filter them. */
export interface UnbuiltLibrary {
  count: number;
  fieldsAt(position: number): ListFields;
  recordAt(position: number): Video;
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
  const passes = (item: ListFields) =>
    mediaTypeOf(item) === filters.mediaType && (filters.ratingFilter === 'all' || ratingOf(item) === filters.ratingFilter);
  const head =
    filters.sortKey === 'title'
      ? yield* headByTitleSteps(library, passes, filters.sortOrder, size)
      : yield* headByRankSteps(library, passes, filters.sortKey, filters.sortOrder, size);
  return { filters, list: head.map((position) => library.recordAt(position)) };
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
  library: UnbuiltLibrary,
  passes: (item: ListFields) => boolean,
  order: SortOrder,
  size: number,
): Steps<number[]> {
  const sign = order === 'asc' ? 1 : -1;
  // Positions and their titles, first to last; a later position goes after an equal title.
  const positions: number[] = [];
  const titles: string[] = [];
  const comesAfter = (title: string, at: number) => sign * titleOrder.compare(title, titles[at] as string) >= 0;
  yield* inBatches(library.count, (from, to) => {
    for (let position = from; position < to; position++) {
      const item = library.fieldsAt(position);
      if (!passes(item)) continue;
      const { title } = item;
      if (positions.length === size && comesAfter(title, size - 1)) continue;
      let low = 0;
      let high = positions.length;
      while (low < high) {
        const middle = (low + high) >>> 1;
        if (comesAfter(title, middle)) low = middle + 1;
        else high = middle;
      }
      positions.splice(low, 0, position);
      titles.splice(low, 0, title);
      if (positions.length > size) {
        positions.pop();
        titles.pop();
      }
    }
  });
  return positions;
}

/** The `size` positions that pass and come first by the ranks the whole list sorts by. */
function* headByRankSteps(
  library: UnbuiltLibrary,
  passes: (item: ListFields) => boolean,
  sortKey: Exclude<SortKey, 'title'>,
  order: SortOrder,
  size: number,
): Steps<number[]> {
  const fields = new Array<ListFields>(library.count);
  const kept: number[] = [];
  yield* inBatches(library.count, (from, to) => {
    for (let position = from; position < to; position++) {
      const item = library.fieldsAt(position);
      fields[position] = item;
      if (passes(item)) kept.push(position);
    }
  });
  return sortedPositions(kept, yield* rankSteps(fields, sortKey), order).slice(0, size);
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
    ranks = yield* rankSteps(allVideos, sortKey);
    keys.ranks[sortKey] = ranks;
  }
  return ranks;
}

function* rankSteps(allVideos: readonly ListFields[], sortKey: SortKey): Steps<Float64Array> {
  switch (sortKey) {
    case 'title':
      // The run-wide order also ranks titles no longer in the library; re-rank to 0..n-1.
      return denseRanks(yield* titleOrder.rankSteps(allVideos.map((video) => video.title)));
    case 'rating':
      return denseRanks(numbersOf(allVideos, ratingOf));
    case 'duration':
      return denseRanks(numbersOf(allVideos, (video) => video.duration));
    case 'date':
      return instantRanks(allVideos);
  }
}

function numbersOf(allVideos: readonly ListFields[], read: (video: ListFields) => number): Float64Array {
  const numbers = new Float64Array(allVideos.length);
  for (let at = 0; at < allVideos.length; at++) numbers[at] = read(allVideos[at] as ListFields);
  return numbers;
}

/**
 * Ranks stamps by their instant to the millisecond: digits below it do not order items, so
 * stamps equal to the millisecond keep their source order. Stamps that do not parse rank before
 * all others.
 */
function instantRanks(allVideos: readonly ListFields[]): Float64Array {
  const millis = new Float64Array(allVideos.length);
  allVideos.forEach((video, at) => {
    const instant = parseStamp(video.createdAt);
    // Exact for every year below 285,000.
    millis[at] = instant ? instant.seconds * 1000 + Math.floor(instant.nanos / 1e6) : Number.NEGATIVE_INFINITY;
  });
  return denseRanks(millis);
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

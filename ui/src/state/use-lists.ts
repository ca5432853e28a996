// The lists the views show, derived from the library, the playlist and the filters. Each is
// memoised on exactly what it reads, so a 100,000-item library is walked only when that changes.

import { useMemo } from 'react';
import type { Video } from '../lib/records';
import type { MediaType } from '../lib/settings';
import type { Steps } from '../lib/slices';
import {
  currentList as computeCurrentList,
  firstScreenFor,
  prepareCurrentListSteps,
  type FirstScreen,
  type ListFilters,
} from '../model/current-list';
import {
  libraryGroups,
  prepareLibraryGroupsSteps,
  sortedFolders as computeSortedFolders,
  tagCounts as computeTagCounts,
} from '../model/library-groups';
import type { Filters } from './use-filters';
import type { Playlists } from './use-playlists';

export type Lists = ReturnType<typeof useLists>;

export function useLists(
  allVideos: readonly Video[],
  /** The head of the list drawn while the library loads. */
  firstScreen: FirstScreen | null,
  mediaType: MediaType,
  { activePlaylistId, playlistVideoIds }: Pick<Playlists, 'activePlaylistId' | 'playlistVideoIds'>,
  filters: Pick<
    Filters,
    'searchText' | 'showNoTags' | 'selectedTags' | 'selectedFolder' | 'ratingFilter' | 'sortKey' | 'sortOrder'
  >,
) {
  const { searchText, showNoTags, selectedTags, selectedFolder, ratingFilter, sortKey, sortOrder } = filters;
  const listFilters = useMemo<ListFilters>(
    () => ({
      activePlaylistId,
      playlistVideoIds,
      mediaType,
      searchText,
      showNoTags,
      selectedTags,
      selectedFolder,
      ratingFilter,
      sortKey,
      sortOrder,
    }),
    [
      activePlaylistId,
      playlistVideoIds,
      mediaType,
      searchText,
      showNoTags,
      selectedTags,
      selectedFolder,
      ratingFilter,
      sortKey,
      sortOrder,
    ],
  );
  const currentList = useMemo(() => computeCurrentList(allVideos, listFilters), [allVideos, listFilters]);
  // Drawn only while it is the head of what the filters ask for: a key typed meanwhile hides it.
  const firstCards = firstScreenFor(firstScreen, listFilters);
  const { byTag: itemsByTag, byFolder: folderGroups } = useMemo(
    () => libraryGroups(allVideos, mediaType),
    [allVideos, mediaType],
  );
  const tagCounts = useMemo(() => computeTagCounts(itemsByTag), [itemsByTag]);
  const sortedFolders = useMemo(() => computeSortedFolders(folderGroups), [folderGroups]);

  return { currentList, firstCards, itemsByTag, tagCounts, folderGroups, sortedFolders };
}

/**
 * Makes the lists of a newly loaded library a slice at a time, for the filters and the media type
 * last shown, so that showing it takes no more than drawing.
 */
export function* prepareListsSteps(allVideos: readonly Video[]): Steps<void> {
  yield* prepareLibraryGroupsSteps(allVideos);
  yield* prepareCurrentListSteps(allVideos);
}

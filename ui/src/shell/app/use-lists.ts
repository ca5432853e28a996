// The lists the views show, derived from the library, the playlist and the filters. Each is
// memoised on exactly what it reads, so a 100,000-item library is walked only when that changes.

import { useMemo } from 'react';
import type { Video } from '../../lib/records';
import type { MediaType } from '../../lib/settings';
import { currentList as computeCurrentList } from '../current-list';
import {
  folderGroups as computeFolderGroups,
  itemsByTag as computeItemsByTag,
  mediaTypeItems as computeMediaTypeItems,
  sortedFolders as computeSortedFolders,
  tagCounts as computeTagCounts,
} from '../library-groups';
import type { Filters } from './use-filters';
import type { Playlists } from './use-playlists';

export type Lists = ReturnType<typeof useLists>;

export function useLists(
  allVideos: readonly Video[],
  mediaType: MediaType,
  { activePlaylistId, playlistVideoIds }: Pick<Playlists, 'activePlaylistId' | 'playlistVideoIds'>,
  filters: Pick<
    Filters,
    'searchText' | 'showNoTags' | 'selectedTags' | 'selectedFolder' | 'ratingFilter' | 'sortKey' | 'sortOrder'
  >,
) {
  const { searchText, showNoTags, selectedTags, selectedFolder, ratingFilter, sortKey, sortOrder } = filters;
  const currentList = useMemo(
    () =>
      computeCurrentList(allVideos, {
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
    [allVideos, activePlaylistId, playlistVideoIds, mediaType, searchText, showNoTags, selectedTags, selectedFolder, ratingFilter, sortKey, sortOrder],
  );
  const mediaTypeItems = useMemo(() => computeMediaTypeItems(allVideos, mediaType), [allVideos, mediaType]);
  const itemsByTag = useMemo(() => computeItemsByTag(mediaTypeItems), [mediaTypeItems]);
  const tagCounts = useMemo(() => computeTagCounts(itemsByTag), [itemsByTag]);
  const folderGroups = useMemo(() => computeFolderGroups(mediaTypeItems), [mediaTypeItems]);
  const sortedFolders = useMemo(() => computeSortedFolders(folderGroups), [folderGroups]);

  return { currentList, itemsByTag, tagCounts, folderGroups, sortedFolders };
}

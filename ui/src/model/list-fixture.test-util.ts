import type { ListFilters } from './current-list';

/** Filters that let every item of the video kind through, sorted by title. */
export const noFilters: ListFilters = {
  activePlaylistId: null,
  playlistVideoIds: [],
  mediaType: 'video',
  searchText: '',
  showNoTags: false,
  selectedTags: [],
  selectedFolder: null,
  ratingFilter: 'all',
  sortKey: 'title',
  sortOrder: 'asc',
};

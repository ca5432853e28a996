import type { Tag, Video } from '../lib/records';
import { emptyVideo } from '../lib/video-columns';
import type { ListFilters } from './current-list';

let serial = 0;

export function tag(name: string, category = 'genre', id = `${category}:${name}`): Tag {
  return { id, name, category, representativeThumbnail: null };
}

/** A record with the core's empty values, unless `fields` says otherwise, and a few of its own. */
export function video(fields: Partial<Video> & { id: string }): Video {
  serial += 1;
  return {
    ...structuredClone(emptyVideo),
    title: fields.id,
    duration: 60,
    videoUrl: `/media/${fields.id}.mp4`,
    createdAt: `2024-01-01T00:00:${String(serial % 60).padStart(2, '0')}+00:00`,
    ...fields,
  };
}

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

import type { Tag, Video } from './records';

let serial = 0;

export function tag(name: string, category = 'genre', id = `${category}:${name}`): Tag {
  return { id, name, category, representativeThumbnail: null };
}

export function video(fields: Partial<Video> & { id: string }): Video {
  serial += 1;
  return {
    title: fields.id,
    duration: 60,
    thumbnailUrl: '',
    videoUrl: `/media/${fields.id}.mp4`,
    tags: [],
    rating: 0,
    createdAt: `2024-01-01T00:00:${String(serial % 60).padStart(2, '0')}+00:00`,
    resolution: null,
    fileSize: null,
    mediaType: 'video',
    artist: null,
    album: null,
    lastPosition: 0,
    needsExternalPlayer: false,
    customThumbnail: false,
    ...fields,
  };
}

import type { Tag, Video } from './records';
import { emptyVideo } from './video-columns';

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

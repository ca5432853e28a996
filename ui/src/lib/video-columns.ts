// The library listing in the core's compact columns, decoded into the very records `get_videos`
// answers as JSON. The columns carry each field name once and each folder, resolution, artist, album
// and tag once for the whole library: a third of the text to cross the bridge and to parse, and the
// records share those strings and tag objects instead of holding a copy each.
//
// The text is one JSON array: the record count, the shared texts, the tags, then one array per field
// in record order (see `Columns`). A shared text is a position in the texts, -1 for null; a path is
// the shared text of its folder (up to its last "/") followed by the rest, where a thumbnail named by
// its record's id (its own, "<id>.webp") gives the rest after the id as a shared text; flags are 0 or
// 1; each record's tags are a count and that many positions in the tags.

import { parseJsonArraySteps } from './json-array';
import type { Tag, Video } from './records';
import { inBatches, type Steps } from './slices';

type Columns = [
  count: number,
  texts: string[],
  tags: Tag[],
  id: string[],
  title: string[],
  duration: number[],
  thumbnailFolder: number[],
  thumbnailName: (string | number)[],
  videoFolder: number[],
  videoName: string[],
  tagCount: number[],
  tagPositions: number[],
  rating: number[],
  createdAt: string[],
  resolution: number[],
  fileSize: (number | null)[],
  mediaType: number[],
  artist: number[],
  album: number[],
  lastPosition: (number | null)[],
  needsExternalPlayer: number[],
  customThumbnail: number[],
];

/** The records of the columns text `json`, parsed and built a batch at a time. */
export function* decodeVideoColumnsSteps(json: string): Steps<Video[]> {
  const [
    count,
    texts,
    tags,
    id,
    title,
    duration,
    thumbnailFolder,
    thumbnailName,
    videoFolder,
    videoName,
    tagCount,
    tagPositions,
    rating,
    createdAt,
    resolution,
    fileSize,
    mediaType,
    artist,
    album,
    lastPosition,
    needsExternalPlayer,
    customThumbnail,
  ] = (yield* parseJsonArraySteps<unknown>(json)) as Columns;
  const shared = (at: number) => (at < 0 ? null : (texts[at] as string));
  const nameOf = (name: string | number | undefined, at: number) =>
    typeof name === 'number' ? (id[at] as string) + (texts[name] as string) : (name as string);
  const videos: Video[] = [];
  let nextTag = 0;
  yield* inBatches(count, (from, to) => {
    for (let at = from; at < to; at++) {
      const carried: Tag[] = [];
      for (let left = tagCount[at] as number; left > 0; left--) carried.push(tags[tagPositions[nextTag++] as number] as Tag);
      // Keys in the order of the JSON records, so that both forms give the same objects.
      videos.push({
        id: id[at] as string,
        title: title[at] as string,
        duration: duration[at] as number,
        thumbnailUrl: (texts[thumbnailFolder[at] as number] as string) + nameOf(thumbnailName[at], at),
        videoUrl: (texts[videoFolder[at] as number] as string) + (videoName[at] as string),
        tags: carried,
        rating: rating[at] as number,
        createdAt: createdAt[at] as string,
        resolution: shared(resolution[at] as number),
        fileSize: fileSize[at] as number | null,
        mediaType: shared(mediaType[at] as number) as string,
        artist: shared(artist[at] as number),
        album: shared(album[at] as number),
        lastPosition: lastPosition[at] as number | null,
        needsExternalPlayer: needsExternalPlayer[at] === 1,
        customThumbnail: customThumbnail[at] === 1,
      });
    }
  });
  return videos;
}

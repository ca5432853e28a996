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

/** The fields of an item that order and filter the lists, read straight from the columns. */
export type ListFields = Pick<Video, 'title' | 'mediaType' | 'rating' | 'duration' | 'createdAt'>;

// Most items carry no tag: they share one empty list rather than hold one each.
const noTags: Tag[] = [];

/**
 * The parsed columns, from which each record is built once, when first asked for: the first screen
 * of a large library is chosen and drawn from a few columns before the other records exist, and
 * every consumer gets the very same record objects.
 */
export class VideoColumns {
  readonly count: number;
  readonly fieldsAt: (at: number) => ListFields;
  private readonly build: (at: number) => Video;
  private readonly records: (Video | undefined)[];

  constructor(columns: Columns) {
    this.count = columns[0];
    this.records = new Array<Video | undefined>(this.count);
    this.fieldsAt = fieldsReader(columns);
    this.build = recordBuilder(columns);
  }

  recordAt(at: number): Video {
    return (this.records[at] ??= this.build(at));
  }

  /** Every record in library order, built a batch at a time. */
  *recordsSteps(): Steps<Video[]> {
    yield* inBatches(this.count, (from, to) => {
      for (let at = from; at < to; at++) this.recordAt(at);
    });
    return this.records as Video[];
  }
}

function fieldsReader(columns: Columns): (at: number) => ListFields {
  const [, texts, , , title, duration, , , , , , , rating, createdAt, , , mediaType] = columns;
  return (at) => ({
    title: title[at] as string,
    mediaType: sharedText(texts, mediaType[at] as number) as string,
    rating: rating[at] as number,
    duration: duration[at] as number,
    createdAt: createdAt[at] as string,
  });
}

const sharedText = (texts: readonly string[], at: number) => (at < 0 ? null : (texts[at] as string));

function recordBuilder(columns: Columns): (at: number) => Video {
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
  ] = columns;
  // Where each record's tags start among the tag positions, so any record can be built first.
  const firstTag = new Uint32Array(count);
  for (let at = 0, next = 0; at < count; at++) {
    firstTag[at] = next;
    next += tagCount[at] as number;
  }
  const shared = (at: number) => sharedText(texts, at);
  const tagsOf = (at: number) => {
    const carried = tagCount[at] === 0 ? noTags : [];
    for (let next = firstTag[at] as number, left = tagCount[at] as number; left > 0; left--) {
      carried.push(tags[tagPositions[next++] as number] as Tag);
    }
    return carried;
  };
  const thumbnailNameOf = (at: number) => {
    const name = thumbnailName[at];
    return typeof name === 'number' ? (id[at] as string) + (texts[name] as string) : (name as string);
  };
  // Keys in the order of the JSON records, so that both forms give the same objects.
  return (at) => ({
    id: id[at] as string,
    title: title[at] as string,
    duration: duration[at] as number,
    thumbnailUrl: (texts[thumbnailFolder[at] as number] as string) + thumbnailNameOf(at),
    videoUrl: (texts[videoFolder[at] as number] as string) + (videoName[at] as string),
    tags: tagsOf(at),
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

/** The columns text `json`, parsed a piece at a time. */
export function* parseVideoColumnsSteps(json: string): Steps<VideoColumns> {
  return new VideoColumns((yield* parseJsonArraySteps<unknown>(json)) as Columns);
}

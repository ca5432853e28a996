// The library listing in the core's compact columns, decoded into the very records `get_videos`
// answers as JSON. The columns carry each field name once and each folder, resolution, artist, album
// and tag once for the whole library: a third of the text to cross the bridge and to parse, and the
// records share those strings and tag objects instead of holding a copy each.
//
// The text is one JSON array: the record count, the shared texts, the tags, then one array per field
// in record order (see `Columns`). A shared text is a position in the texts, -1 for null; a path is
// the shared text of its folder (up to its last "/") followed by the rest, where a thumbnail named by
// its record's id (its own, "<id>.webp") gives the rest after the id as a shared text; flags are 0 or
// 1; each record's tags are a count and that many positions in the tags. A column of numbers may come
// as its runs of equal values instead, {"runs": [value, count, ...]}, when that is shorter.

import { arrayElementTextsSteps, flatArrayElementsAt, flatArraySteps, type ElementText } from './json-array';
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

/** The fields of an item that order and filter the lists. */
export type ListFields = Pick<Video, 'title' | 'mediaType' | 'rating' | 'duration' | 'createdAt'>;

const column = {
  count: 0,
  texts: 1,
  tags: 2,
  title: 4,
  duration: 5,
  tagCount: 10,
  tagPositions: 11,
  rating: 12,
  createdAt: 13,
  mediaType: 16,
} as const;
const columnCount = 22;

// Most items carry no tag: they share one empty list rather than hold one each.
const noTags: Tag[] = [];

/**
 * The library in its columns, each parsed when first read. The first screen of a large library is
 * chosen from a few columns and its records built from their own elements of the others, before the
 * rest is parsed; every record is built once, so every reader gets the very same objects.
 */
export class VideoColumns {
  readonly count: number;
  private readonly parsed: unknown[] = [];
  private readonly records: (Video | undefined)[];

  constructor(
    private readonly json: string,
    private readonly elements: readonly ElementText[],
  ) {
    if (elements.length !== columnCount) throw new SyntaxError('The library columns are incomplete');
    this.count = this.column(column.count) as number;
    this.records = new Array<Video | undefined>(this.count);
  }

  /** One field of every item, in library order. */
  *fieldSteps<K extends keyof ListFields>(key: K): Steps<readonly ListFields[K][]> {
    const values = (yield* this.columnSteps(column[key])) as unknown[];
    if (key !== 'mediaType') return values as ListFields[K][];
    const texts = this.column(column.texts) as string[];
    return (values as number[]).map((at) => sharedText(texts, at) as ListFields[K]);
  }

  /** The records at `positions`, built from only their own elements of the columns not yet parsed. */
  recordsAt(positions: readonly number[]): Video[] {
    const missing = [...new Set(positions)].filter((at) => !this.records[at]).sort((a, b) => a - b);
    if (missing.length > 0) {
      const build = recordBuilder(this.columnsHolding(missing));
      for (const at of missing) this.records[at] = build(at);
    }
    return positions.map((at) => this.records[at] as Video);
  }

  /** Every record in library order: the columns parsed one at a time, then the records built a batch at a time. */
  *recordsSteps(): Steps<Video[]> {
    for (let index = 0; index < columnCount; index++) yield* this.columnSteps(index);
    const build = recordBuilder(this.parsed as Columns);
    yield* inBatches(this.count, (from, to) => {
      for (let at = from; at < to; at++) this.records[at] ??= build(at);
    });
    return this.records as Video[];
  }

  /**
   * A column parsed a piece at a time; the count, the shared texts, the tags and columns sent as runs
   * are short, and parsed at once.
   */
  private *columnSteps(index: number): Steps<unknown> {
    if (!(index in this.parsed) && index > column.tags && !this.inRuns(index)) {
      this.parsed[index] = yield* flatArraySteps(this.json, this.elements[index] as ElementText);
    }
    return this.column(index);
  }

  private column(index: number): unknown {
    if (!(index in this.parsed)) {
      const { start, end } = this.elements[index] as ElementText;
      const value: unknown = JSON.parse(this.json.slice(start, end));
      this.parsed[index] = this.inRuns(index) ? expandRuns((value as { runs: number[] }).runs) : value;
    }
    return this.parsed[index];
  }

  private inRuns(index: number): boolean {
    return this.json.charCodeAt((this.elements[index] as ElementText).start) === openingBrace;
  }

  /**
   * The columns with, for those not parsed yet, only the elements of the records at `positions`
   * (ascending): the shared texts, the tags and the tag counts are parsed whole.
   */
  private columnsHolding(positions: readonly number[]): Columns {
    const tagCount = this.column(column.tagCount) as number[];
    const firstTag = tagStarts(tagCount);
    const tagOffsets = positions.flatMap((at) =>
      Array.from({ length: tagCount[at] as number }, (_, next) => (firstTag[at] as number) + next),
    );
    const sparse = (index: number, wanted: readonly number[]) => {
      const values = new Array<unknown>();
      flatArrayElementsAt(this.json, this.elements[index] as ElementText, wanted).forEach((value, at) => {
        values[wanted[at] as number] = value;
      });
      return values;
    };
    const parsedWhole = [column.count, column.texts, column.tags, column.tagCount] as number[];
    return Array.from({ length: columnCount }, (_, index) => {
      if (index in this.parsed || parsedWhole.includes(index) || this.inRuns(index)) return this.column(index);
      return sparse(index, index === column.tagPositions ? tagOffsets : positions);
    }) as Columns;
  }
}

const openingBrace = 0x7b;

/** The values of a column sent as runs: each value, then how many records in a row hold it. */
function expandRuns(runs: readonly number[]): number[] {
  const values: number[] = [];
  for (let at = 0; at < runs.length; at += 2) {
    const value = runs[at] as number;
    for (let left = runs[at + 1] as number; left > 0; left--) values.push(value);
  }
  return values;
}

const sharedText = (texts: readonly string[], at: number) => (at < 0 ? null : (texts[at] as string));

/** Where each record's tags start among the tag positions. */
function tagStarts(tagCount: readonly number[]): Uint32Array {
  const firstTag = new Uint32Array(tagCount.length);
  for (let at = 0, next = 0; at < tagCount.length; at++) {
    firstTag[at] = next;
    next += tagCount[at] as number;
  }
  return firstTag;
}

function recordBuilder(columns: Columns): (at: number) => Video {
  const [
    ,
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
  const firstTag = tagStarts(tagCount);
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

/** The columns text `json`, its columns found a piece at a time; none is parsed yet. */
export function* scanVideoColumnsSteps(json: string): Steps<VideoColumns> {
  return new VideoColumns(json, yield* arrayElementTextsSteps(json));
}

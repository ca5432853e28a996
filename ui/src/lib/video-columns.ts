// The library listing in the core's compact columns, decoded into the very records `get_videos`
// answers as JSON. The columns carry each field name once and each folder, resolution, artist, album
// and tag once for the whole library: a third of the text to cross the bridge and to parse, and the
// records share those strings and tag objects instead of holding a copy each.
//
// The text is one JSON array: the header (the record count, the shared texts, the tags), then each
// field's columns in the order of video-fields.json, which the core prints from its field table. A
// field's carry says how its values go: "plain" and "number" as the records' JSON writes them; "shared"
// as a position in the texts, -1 for null; "flag" as 0 or 1; "path" as the shared text of its folder (up
// to its last "/") followed by the rest, where for "thumbnail" a rest that begins with its record's id
// (its own, "<id>.webp") comes as the shared text after the id; "tags" as each record's count followed
// by that many positions in the tags. A column of numbers may come as its runs of equal values instead,
// {"runs": [value, count, ...]}, when that is shorter.

import { arrayElementTextsSteps, flatArrayElementsAt, flatArraySteps, type ElementText } from './json-array';
import type { Tag, Video } from './records';
import { inBatches, type Steps } from './slices';
import layout from './video-fields.json';

/** The columns each carry takes. */
const carryWidths = { plain: 1, number: 1, shared: 1, flag: 1, path: 2, thumbnail: 2, tags: 2 } as const;
type Carry = keyof typeof carryWidths;

interface FieldColumns {
  key: keyof Video;
  carry: Carry;
  /** Its first column. */
  at: number;
}

const header = {
  count: layout.header.indexOf('count'),
  texts: layout.header.indexOf('texts'),
  tags: layout.header.indexOf('tags'),
};

const fieldColumns: FieldColumns[] = [];
let columnCount = layout.header.length;
for (const { key, carry } of layout.fields) {
  fieldColumns.push({ key: key as keyof Video, carry: carry as Carry, at: columnCount });
  columnCount += carryWidths[carry as Carry];
}
const fieldNamed = (key: keyof Video) => fieldColumns.find((field) => field.key === key) as FieldColumns;
const tagsField = fieldColumns.find((field) => field.carry === 'tags') as FieldColumns;

/** A record with every field at the value the core gives a record that lacks it. */
export const emptyVideo: Video = layout.record;

/** The fields of an item that order and filter the lists. */
export type ListFields = Pick<Video, 'title' | 'mediaType' | 'rating' | 'duration' | 'createdAt'>;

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
    this.count = this.column(header.count) as number;
    this.records = new Array<Video | undefined>(this.count);
  }

  /** One field of every item, in library order. */
  *fieldSteps<K extends keyof ListFields>(key: K): Steps<readonly ListFields[K][]> {
    const field = fieldNamed(key);
    const values = (yield* this.columnSteps(field.at)) as unknown[];
    if (field.carry !== 'shared') return values as ListFields[K][];
    const texts = this.column(header.texts) as string[];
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
    const build = recordBuilder(this.parsed);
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
    if (!(index in this.parsed) && index >= layout.header.length && !this.inRuns(index)) {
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
  private columnsHolding(positions: readonly number[]): unknown[] {
    const tagCount = this.column(tagsField.at) as number[];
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
    const parsedWhole = (index: number) => index < layout.header.length || index === tagsField.at;
    return Array.from({ length: columnCount }, (_, index) => {
      if (index in this.parsed || parsedWhole(index) || this.inRuns(index)) return this.column(index);
      return sparse(index, index === tagsField.at + 1 ? tagOffsets : positions);
    });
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

function recordBuilder(columns: readonly unknown[]): (at: number) => Video {
  const texts = columns[header.texts] as string[];
  const tags = columns[header.tags] as Tag[];
  const ids = columns[fieldNamed('id').at] as string[];
  const valueOf = ({ carry, at: first }: FieldColumns): ((at: number) => unknown) => {
    const values = columns[first] as unknown[];
    const rest = columns[first + 1] as unknown[];
    switch (carry) {
      case 'plain':
      case 'number':
        return (at) => values[at];
      case 'shared':
        return (at) => sharedText(texts, values[at] as number);
      case 'flag':
        return (at) => values[at] === 1;
      case 'path':
        return (at) => (texts[values[at] as number] as string) + (rest[at] as string);
      case 'thumbnail':
        return (at) => {
          const name = rest[at];
          const own = typeof name === 'number' ? (ids[at] as string) + (texts[name] as string) : (name as string);
          return (texts[values[at] as number] as string) + own;
        };
      case 'tags': {
        const firstTag = tagStarts(values as number[]);
        return (at) => {
          const count = values[at] as number;
          const carried = count === 0 ? noTags : [];
          for (let next = firstTag[at] as number, left = count; left > 0; left--) {
            carried.push(tags[rest[next++] as number] as Tag);
          }
          return carried;
        };
      }
    }
  };
  const fields = fieldColumns.map((field) => [field.key, valueOf(field)] as const);
  // Keys in the order of the JSON records, so that both forms give the same objects.
  return (at) => {
    const record: Partial<Record<keyof Video, unknown>> = {};
    for (const [key, value] of fields) record[key] = value(at);
    return record as Video;
  };
}

/** The columns text `json`, its columns found a piece at a time; none is parsed yet. */
export function* scanVideoColumnsSteps(json: string): Steps<VideoColumns> {
  return new VideoColumns(json, yield* arrayElementTextsSteps(json));
}

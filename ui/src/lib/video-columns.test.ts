import { describe, expect, expectTypeOf, it } from 'vitest';
import { tag, video } from './library-fixture.test-util';
import type { Video } from './records';
import { runToEnd } from './slices';
import { scanVideoColumnsSteps } from './video-columns';
import { encodeVideoColumns } from './video-columns.test-util';
import layout from './video-fields.json';

describe('the library columns', () => {
  const live = tag('Live');
  const jazz = tag('Jazz');
  const library = [
    video({ id: 'a', tags: [live, jazz], thumbnailUrl: '/thumbs/a.webp', title: 'Say "hi", then [go]' }),
    video({ id: 'b', title: 'Song', mediaType: 'audio', artist: 'Band', rating: -2, duration: 200 }),
    video({ id: 'c', tags: [jazz, live], thumbnailUrl: '/custom/cover,1.png', customThumbnail: true }),
    video({ id: 'd', fileSize: 1024, lastPosition: null, videoUrl: '/media/a\\b "c".mp4' }),
    video({ id: 'e', tags: [live], resolution: '1920x1080', needsExternalPlayer: true }),
  ];
  const columnsOf = () => runToEnd(scanVideoColumnsSteps(encodeVideoColumns(library)));

  it('build the records asked for first from their own elements, as the very objects every later reader gets', () => {
    const columns = columnsOf();
    // Out of order and before anything else is parsed, as the first screen asks: each record still
    // finds its own tags and values.
    const early = columns.recordsAt([4, 2, 0]);
    expect(early).toEqual([library[4], library[2], library[0]]);
    const records = runToEnd(columns.recordsSteps());
    expect(records).toEqual(library);
    expect([records[4], records[2], records[0]]).toEqual(early);
    early.forEach((record, at) => expect(records[[4, 2, 0][at] as number]).toBe(record));
  });

  it('read a column sent as runs of equal values as those values, for records asked for first too', () => {
    const many = Array.from({ length: 40 }, (_, at) =>
      video({
        id: `r${at}`,
        rating: at < 25 ? 0 : 3,
        mediaType: at % 10 === 9 ? 'audio' : 'video',
        lastPosition: at === 7 ? 12.5 : null,
        tags: at === 30 ? [live] : [],
      }),
    );
    const text = encodeVideoColumns(many);
    expect(text).toContain('{"runs":[');
    const columns = runToEnd(scanVideoColumnsSteps(text));
    expect(columns.recordsAt([39, 7, 30])).toEqual([many[39], many[7], many[30]]);
    expect(runToEnd(columns.fieldSteps('rating'))).toEqual(many.map((item) => item.rating));
    expect(runToEnd(columns.fieldSteps('mediaType'))).toEqual(many.map((item) => item.mediaType));
    expect(runToEnd(columns.recordsSteps())).toEqual(many);
  });

  it('give each field that orders and filters the lists for every item', () => {
    const columns = columnsOf();
    for (const key of ['title', 'mediaType', 'rating', 'duration', 'createdAt'] as const) {
      expect(runToEnd(columns.fieldSteps(key))).toEqual(library.map((item) => item[key]));
    }
  });
});

describe("the core's field table", () => {
  it("names the fields of the page's record type, in the order of the JSON records", () => {
    // The page's type check fails while video-fields.json and `Video` name different fields.
    expectTypeOf<keyof typeof layout.record>().toEqualTypeOf<keyof Video>();
    expect(layout.fields.map((field) => field.key)).toEqual(Object.keys(layout.record));
  });
});

import { describe, expect, it } from 'vitest';
import { tag, video } from '../shell/library-fixture.test-util';
import { runToEnd } from './slices';
import { parseVideoColumnsSteps } from './video-columns';
import { encodeVideoColumns } from './video-columns.test-util';

describe('the library columns', () => {
  const live = tag('Live');
  const jazz = tag('Jazz');
  const library = [
    video({ id: 'a', tags: [live, jazz], thumbnailUrl: '/thumbs/a.webp' }),
    video({ id: 'b', title: 'Song', mediaType: 'audio', artist: 'Band', rating: -2, duration: 200 }),
    video({ id: 'c', tags: [jazz], thumbnailUrl: '/custom/cover.png', customThumbnail: true }),
    video({ id: 'd', tags: [live], fileSize: 1024, lastPosition: null }),
  ];

  it('build each record once, in any order, as the very object every later reader gets', () => {
    const columns = runToEnd(parseVideoColumnsSteps(encodeVideoColumns(library)));
    // Out of order, as the first screen asks: each record still finds its own tags.
    const early = [columns.recordAt(3), columns.recordAt(2)];
    expect(early).toEqual([library[3], library[2]]);
    const records = runToEnd(columns.recordsSteps());
    expect(records).toEqual(library);
    expect([records[3], records[2]]).toEqual(early);
    expect(records[3]).toBe(early[0]);
    expect(records[2]).toBe(early[1]);
  });

  it('give the fields that order and filter the lists without building the record', () => {
    const columns = runToEnd(parseVideoColumnsSteps(encodeVideoColumns(library)));
    expect(library.map((_, at) => columns.fieldsAt(at))).toEqual(
      library.map(({ title, mediaType, rating, duration, createdAt }) => ({ title, mediaType, rating, duration, createdAt })),
    );
  });
});

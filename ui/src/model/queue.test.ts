import { describe, expect, it } from 'vitest';
import type { Video } from '../lib/records';
import { tag, video } from '../lib/library-fixture.test-util';
import {
  continuationDisplay,
  currentRecord,
  nextAutoPlayItem,
  nextContinuation,
  nextTrack,
  previousTrack,
  relatedVideos,
  type ContinuationSettings,
} from './queue';

const ids = (items: readonly (Video | null)[]) => items.map((item) => item?.id ?? null);
const at = (second: number) => `2024-01-01T00:00:${String(second).padStart(2, '0')}+00:00`;
const first = () => 0;
const last = () => 0.999;

describe('relatedVideos', () => {
  const x = tag('x');
  const y = tag('y');
  const open = video({ id: 'open', tags: [x, y] });

  it('orders by shared tags, then newest, then library order; keeps only the media type', () => {
    const library = [
      open,
      video({ id: 'none-old', createdAt: at(1) }),
      video({ id: 'one', tags: [x], createdAt: at(1) }),
      video({ id: 'two', tags: [y, x], createdAt: at(1) }),
      video({ id: 'none-new', createdAt: at(9), needsExternalPlayer: true }),
      video({ id: 'one-new', tags: [y], createdAt: at(5) }),
      video({ id: 'one-twin', tags: [x], createdAt: at(1) }),
      video({ id: 'song', tags: [x, y], mediaType: 'audio' }),
    ];
    expect(ids(relatedVideos(open, library))).toEqual(['two', 'one-new', 'one', 'one-twin', 'none-new', 'none-old']);
  });

  it('stops after ten items', () => {
    const library = Array.from({ length: 15 }, (_, n) => video({ id: `v${n}`, createdAt: at(n) }));
    expect(ids(relatedVideos(open, library))).toEqual([
      'v14',
      'v13',
      'v12',
      'v11',
      'v10',
      'v9',
      'v8',
      'v7',
      'v6',
      'v5',
    ]);
  });
});

describe('nextAutoPlayItem', () => {
  const [a, b, c] = [video({ id: 'a' }), video({ id: 'b' }), video({ id: 'c' })];
  const external = video({ id: 'ext', needsExternalPlayer: true });
  const song = video({ id: 'song', mediaType: 'audio' });
  const r1 = video({ id: 'r1' });
  const r2 = video({ id: 'r2' });

  it.each([
    ['sequential: the following item', a, [a, b, c], [], 'sequential', first, 'b'],
    ['sequential: the first after the last', c, [a, b, c], [], 'sequential', first, 'a'],
    ['repeat: the following item too', b, [a, b, c], [], 'repeat', first, 'c'],
    ['external-player and audio items are skipped', a, [a, external, song, c], [], 'sequential', first, 'c'],
    ['random: never the open item', a, [a, b], [], 'random', first, 'b'],
    ['random: a draw among the others', a, [a, b, c], [], 'random', last, 'c'],
    ['open item alone: the best related item', a, [a], [r1, r2], 'sequential', first, 'r1'],
    ['open item outside the queue: a related item', external, [a, b], [r1, r2], 'sequential', first, 'r1'],
    ['random outside the queue: a random related item', external, [a, b], [r1, r2], 'random', last, 'r2'],
    ['related external-player items are skipped', a, [a, external], [external], 'sequential', first, null],
  ] as const)('%s', (_, open, queue, related, mode, random, expected) => {
    expect(nextAutoPlayItem(open, queue, related, mode, random)?.id ?? null).toBe(expected);
  });
});

describe('audio bar neighbours', () => {
  const [s1, s2, s3] = [
    video({ id: 's1', mediaType: 'audio' }),
    video({ id: 's2', mediaType: 'audio' }),
    video({ id: 's3', mediaType: 'audio' }),
  ];
  const outside = video({ id: 'out', mediaType: 'audio', needsExternalPlayer: true });
  const queue = [s1, s2, outside, s3];

  it('next and previous wrap in queue order; previous ignores the random mode', () => {
    expect(ids([nextTrack(s3, queue, 'sequential'), previousTrack(s1, queue), previousTrack(s2, queue)])).toEqual([
      's1',
      's3',
      's1',
    ]);
  });

  it('a track outside the playable queue moves to its first track', () => {
    expect(ids([nextTrack(outside, queue, 'repeat'), previousTrack(outside, queue)])).toEqual(['s1', 's1']);
  });

  it('random draws another track, none when the track is alone', () => {
    expect(
      ids([
        nextTrack(s1, queue, 'random', first),
        nextTrack(s1, [s1], 'random', first),
        nextTrack(s1, [s1], 'sequential'),
      ]),
    ).toEqual(['s2', null, 's1']);
  });

  it('an empty playable queue has no neighbours', () => {
    expect(ids([nextTrack(outside, [outside], 'sequential'), previousTrack(outside, [])])).toEqual([null, null]);
  });

  it('a queued track plays from the library’s record, or from the queue’s copy once it left the library', () => {
    const renamed = { ...s2, videoUrl: '/music/renamed.mp3' };
    expect([currentRecord(s2, [s1, renamed]).videoUrl, currentRecord(s3, [s1, renamed])]).toEqual([
      '/music/renamed.mp3',
      s3,
    ]);
  });
});

describe('continuation cycle', () => {
  it('runs リピート → 順番 → ランダム → OFF → リピート, keeping the mode while off', () => {
    let settings: ContinuationSettings = { autoPlayNext: true, autoPlayMode: 'repeat' };
    const seen = [];
    for (let step = 0; step < 5; step++) {
      seen.push([continuationDisplay(settings), settings.autoPlayMode]);
      settings = nextContinuation(settings);
    }
    expect(seen).toEqual([
      ['repeat', 'repeat'],
      ['sequential', 'sequential'],
      ['random', 'random'],
      ['off', 'random'],
      ['repeat', 'repeat'],
    ]);
  });

  it('a sequential mode set while off joins at repeat when switched on', () => {
    expect(nextContinuation({ autoPlayNext: false, autoPlayMode: 'sequential' })).toEqual({
      autoPlayNext: true,
      autoPlayMode: 'repeat',
    });
  });
});

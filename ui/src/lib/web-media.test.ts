import { afterEach, describe, expect, it, vi } from 'vitest';
import { StandInVideo } from './stand-in-video.test-util';
import { coverAndContain } from './canvas-images';
import { decodesContentType, probeCodecSupport, type CodecQueries } from './codec-support';
import { frameTimes, measuredDuration, probePlayable, wholeSeconds } from './web-media';

describe('codec support', () => {
  const queries = (decodes: CodecQueries['decodes'], canPlay: string): CodecQueries => ({
    decodes,
    canPlayType: () => canPlay,
  });
  const throwing = () => Promise.reject(new Error('not supported'));

  it.each([
    ['a decoding claim the element refuses (no decoder installed)', queries(async () => true, ''), false],
    ['a decoding claim the element may play', queries(async () => true, 'maybe'), true],
    ['a refusal of the query, whatever the element says', queries(async () => false, 'probably'), false],
    ['no query: the element decides', queries(undefined, 'maybe'), true],
    ['no query and an element refusal', queries(undefined, ''), false],
    ['a query that throws: the element decides', queries(throwing, 'probably'), true],
  ])('%s', async (_, given, supported) => {
    expect(await decodesContentType('video/mp4; codecs="av01.0.05M.08"', given)).toBe(supported);
  });

  it('asks for HEVC and AV1 by their content types', async () => {
    const asked: string[] = [];
    const support = await probeCodecSupport({
      decodes: async (type) => {
        asked.push(type);
        return type.includes('hev1');
      },
      canPlayType: () => 'maybe',
    });
    expect(support).toEqual({ hevc: true, av1: false });
    expect(asked).toEqual(['video/mp4; codecs="hev1.1.6.L93.B0"', 'video/mp4; codecs="av01.0.05M.08"']);
  });
});

describe('thumbnails drawn in the web view', () => {
  it('covers the cell with a cropped copy and fits the whole frame inside it', () => {
    const { cover, contain } = coverAndContain(1920, 1080, { x: 0, y: 0, width: 480, height: 272 });
    expect(cover.height).toBeCloseTo(272);
    expect(cover.width).toBeCloseTo(1920 * (272 / 1080));
    expect(cover.x).toBeLessThan(0);
    expect(contain).toEqual({ x: 0, y: 1, width: 480, height: 270 });
  });

  it('places a square picture in the middle of a card image', () => {
    const { contain } = coverAndContain(500, 500, { x: 0, y: 0, width: 640, height: 360 });
    expect(contain).toEqual({ x: 140, y: 0, width: 360, height: 360 });
  });

  it.each([
    [12, true, [2.4, 4.8, 7.2, 9.6]],
    [5, true, [1, 2, 3, 4]],
    [4, true, [0]],
    [12, false, [0]],
  ])('a %is video with quad %s is drawn from frames at %j', (duration, quad, times) => {
    frameTimes(duration, quad).forEach((time, at) => expect(time).toBeCloseTo(times[at] ?? NaN));
    expect(frameTimes(duration, quad)).toHaveLength(times.length);
  });

  it.each([
    [12.7, 12],
    [0.4, 0],
    [Number.POSITIVE_INFINITY, 0],
    [Number.NaN, 0],
    [-3, 0],
  ])('a reported duration of %d counts as %i whole seconds', (reported, seconds) => {
    expect(wholeSeconds(reported)).toBe(seconds);
  });
});

describe('a duration the header does not give', () => {
  /** Just enough of a media element: a duration, and a seek that the test answers. */
  class FakeMedia extends EventTarget {
    duration: number;
    seeks: number[] = [];
    constructor(
      duration: number,
      private readonly onSeek: (media: FakeMedia, time: number) => void,
    ) {
      super();
      this.duration = duration;
    }
    get currentTime() {
      return this.seeks.at(-1) ?? 0;
    }
    set currentTime(time: number) {
      this.seeks.push(time);
      this.onSeek(this, time);
    }
  }
  const measure = (media: FakeMedia, rewind = false) => measuredDuration(media as unknown as HTMLMediaElement, rewind);

  it('takes a finite duration as it stands, without seeking', async () => {
    const media = new FakeMedia(12.7, () => {});
    expect(await measure(media)).toBe(12);
    expect(media.seeks).toEqual([]);
  });

  it('seeks past the end and takes the first finite duration the element reports', async () => {
    const media = new FakeMedia(Number.POSITIVE_INFINITY, (m, time) => {
      if (time <= 1) return;
      m.duration = 7.5;
      m.dispatchEvent(new Event('durationchange'));
    });
    expect(await measure(media)).toBe(7);
  });

  it('after the far seek ends, takes what the element reports and rewinds when asked', async () => {
    const media = new FakeMedia(Number.POSITIVE_INFINITY, (m, time) => {
      if (time > 1) m.dispatchEvent(new Event('seeked'));
    });
    expect(await measure(media, true)).toBe(0);
    expect(media.seeks).toEqual([10_000_000_000, 0]);
  });

  it('counts a refused seek as no duration', async () => {
    const media = new FakeMedia(Number.NaN, () => {
      throw new Error('InvalidStateError');
    });
    expect(await measure(media)).toBe(0);
  });
});

describe('the playback test', () => {
  afterEach(() => vi.unstubAllGlobals());

  // Under load this web view can give a video's metadata without its picture size: such a file
  // must not be taken for one only an external player can play.
  it.each<[string, (video: StandInVideo) => void, boolean]>([
    ['a size that comes once it plays', (v) => v.advance('resize', { videoWidth: 320, videoHeight: 240 }), true],
    ['no picture after a second of playback', (v) => v.advance('timeupdate', { playedUpTo: 1.1 }), false],
  ])('a video whose metadata gives no size, then %s', async (_, playOut, playable) => {
    const video = new StandInVideo();
    vi.stubGlobal('document', { createElement: () => video.asElement() });
    const answer = probePlayable('/media/clip.mp4');
    video.advance('loadedmetadata');
    playOut(video);
    expect(await answer).toBe(playable);
    expect([video.src, video.paused]).toEqual(['', true]);
  });
});

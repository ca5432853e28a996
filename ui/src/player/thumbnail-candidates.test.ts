import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { thumbnailPreset } from '../lib/settings';
import { quadCandidateInPage, quadLayout, quadRoad } from './thumbnail-candidates';

const drawn: { time: number; cell: unknown }[] = [];

vi.mock('../lib/web-media', async (importOriginal) => ({
  ...(await importOriginal<typeof import('../lib/web-media')>()),
  drawPresentedFrame: async (_context: unknown, element: { currentTime: number }, cell: unknown) => {
    drawn.push({ time: element.currentTime, cell });
  },
}));
vi.mock('../lib/webp', () => ({
  newCanvas: () => ({ getContext: () => ({ fillRect: () => {} }) }),
  encodeWebp: async () => new Uint8Array([1, 2, 3]),
  webpDataUrl: (bytes: Uint8Array) => `data:image/webp;base64,${bytes.length}`,
}));

/** A media element whose seeks complete a moment later, or never. */
class FakeElement extends EventTarget {
  paused: boolean;
  duration = 100;
  videoWidth = 320;
  videoHeight = 180;
  private time: number;
  constructor(
    time: number,
    playing: boolean,
    private readonly seeks: boolean,
  ) {
    super();
    this.time = time;
    this.paused = !playing;
  }
  get currentTime() {
    return this.time;
  }
  set currentTime(value: number) {
    this.time = value;
    if (this.seeks) setTimeout(() => this.dispatchEvent(new Event('seeked')), 1);
  }
  pause() {
    this.paused = true;
  }
  play() {
    this.paused = false;
    return Promise.resolve();
  }
}

const mid = thumbnailPreset('mid');

describe('four-frame image', () => {
  it.each([
    [{ ffmpegUsable: true, hasPicture: true, needsExternalPlayer: false, customThumbnail: false }, 'ffmpeg'],
    [{ ffmpegUsable: true, hasPicture: true, needsExternalPlayer: false, customThumbnail: true }, 'page'],
    [{ ffmpegUsable: true, hasPicture: false, needsExternalPlayer: false, customThumbnail: true }, 'unavailable'],
    [{ ffmpegUsable: false, hasPicture: true, needsExternalPlayer: false, customThumbnail: false }, 'page'],
    [{ ffmpegUsable: false, hasPicture: true, needsExternalPlayer: true, customThumbnail: false }, 'unavailable'],
    [{ ffmpegUsable: false, hasPicture: false, needsExternalPlayer: false, customThumbnail: false }, 'unavailable'],
  ])('%j takes the %s road', (input, road) => {
    expect(quadRoad(input)).toBe(road);
  });

  it('takes 20, 40, 60 and 80 % of the length into the top row, then the bottom row', () => {
    expect(quadLayout(50, thumbnailPreset('low'))).toEqual([
      { time: 10, cell: { x: 0, y: 0, width: 160, height: 90 } },
      { time: 20, cell: { x: 160, y: 0, width: 160, height: 90 } },
      { time: 30, cell: { x: 0, y: 90, width: 160, height: 90 } },
      { time: 40, cell: { x: 160, y: 90, width: 160, height: 90 } },
    ]);
  });
});

describe('four frames from the playing element', () => {
  beforeEach(() => {
    drawn.length = 0;
  });
  afterEach(() => vi.useRealTimers());

  it.each([
    [true, false],
    [false, true],
  ])('an element playing: %s is back at 12 s afterwards, paused: %s', async (playing, pausedAfter) => {
    const element = new FakeElement(12, playing, true);
    const image = await quadCandidateInPage(element as unknown as HTMLVideoElement, mid, 60);
    expect(image).toBe('data:image/webp;base64,3');
    expect(drawn.map((frame) => frame.time)).toEqual([20, 40, 60, 80]);
    expect([element.currentTime, element.paused]).toEqual([12, pausedAfter]);
  });

  it('gives up on a seek that never completes after 10 s, and still sets the element back', async () => {
    vi.useFakeTimers();
    const element = new FakeElement(12, true, false);
    const capture = quadCandidateInPage(element as unknown as HTMLVideoElement, mid, 60);
    const failed = expect(capture).rejects.toThrow('Seek to 20.00s timed out');
    await vi.advanceTimersByTimeAsync(9_999);
    expect(element.currentTime).toBe(20);
    await vi.advanceTimersByTimeAsync(1);
    await failed;
    expect([element.currentTime, element.paused, drawn]).toEqual([12, false, []]);
  });
});

import { beforeEach, describe, expect, it, vi } from 'vitest';
import type { RegenerationOutcome, Video } from '../lib/records';
import { video } from '../lib/library-fixture.test-util';
import type { ThumbnailSettings } from '../lib/settings';
import { clearVideoCustomThumbnail, regenerateThumbnails, type ThumbnailEnv } from './thumbnail-actions';

interface Fails {
  /** Every ffmpeg run fails, or the ids whose run fails. */
  ffmpeg?: boolean | Set<string>;
  /** The batch is refused as a whole with this message. */
  batch?: string;
  quad?: Set<string>;
  frame?: Set<string>;
  placeholder?: boolean;
}

/**
 * A recording stand-in for the core and the web view; `fails` names the ways that fail. A batch tells
 * each item settled, in order, then waits for `answerBatch` before it answers.
 */
function harness(fails: Fails = {}, answerBatch?: Promise<void>) {
  const sent: unknown[][] = [];
  const listeners = new Set<(outcome: RegenerationOutcome) => void>();
  const ffmpegFails = (id: string) => fails.ffmpeg === true || (fails.ffmpeg instanceof Set && fails.ffmpeg.has(id));
  const env: ThumbnailEnv = {
    commands: {
      regenerateThumbnail: async (...args) => {
        sent.push(['regenerate_thumbnail', ...args]);
        if (ffmpegFails(args[0])) throw 'ffmpeg failed';
        return '/t/x.webp';
      },
      regenerateThumbnails: async (...args) => {
        sent.push(['regenerate_thumbnails', ...args]);
        if (fails.batch !== undefined) throw fails.batch;
        const outcomes = args[0].map((videoId) =>
          ffmpegFails(videoId)
            ? { videoId, path: null, error: 'ffmpeg failed' }
            : { videoId, path: `/t/${videoId}.webp`, error: null },
        );
        for (const outcome of outcomes) {
          await Promise.resolve();
          for (const listener of listeners) listener(outcome);
        }
        if (answerBatch) {
          await answerBatch;
          sent.push(['answered']);
        }
        return outcomes;
      },
      onThumbnailRegenerated: (listener) => {
        listeners.add(listener);
        return () => listeners.delete(listener);
      },
      saveFrameAsThumbnail: async (...args) => {
        sent.push(['save_frame_as_thumbnail', ...args]);
        return '/t/x.webp';
      },
      clearCustomThumbnail: async (...args) => {
        sent.push(['clear_custom_thumbnail', ...args]);
        return null;
      },
    },
    extractBrowserMetadata: async (path, quad) => {
      const failing = quad ? fails.quad : fails.frame;
      if (failing?.has(path)) throw new Error('cannot draw');
      return { duration: 10, resolution: '320x240', base64Thumb: quad ? `quad:${path}` : `frame:${path}` };
    },
    makePlaceholderThumbnail: async () => (fails.placeholder ? '' : 'placeholder'),
    readSettings: () => settings,
  };
  return { env, sent };
}

let settings: ThumbnailSettings;
const noFfmpeg: ThumbnailSettings = { ffmpegPath: undefined, thumbnailQuality: 'mid', useQuadThumbnail: true };
const withFfmpeg: ThumbnailSettings = {
  ffmpegPath: '/usr/bin/ffmpeg',
  thumbnailQuality: 'high',
  useQuadThumbnail: true,
};

beforeEach(() => {
  settings = noFfmpeg;
  vi.restoreAllMocks();
  vi.spyOn(console, 'error').mockImplementation(() => {});
  vi.spyOn(console, 'warn').mockImplementation(() => {});
});

const a = video({ id: 'a', videoUrl: '/m/a.mp4' });
const b = video({ id: 'b', videoUrl: '/m/b.mp4' });
const external = video({ id: 'x', videoUrl: '/m/x.wmv', needsExternalPlayer: true });
const song = video({ id: 's', videoUrl: '/m/s.mp3', mediaType: 'audio' });
const customSong = video({ id: 'c', videoUrl: '/m/c.mp3', mediaType: 'audio', customThumbnail: true });

async function run(items: Video[], quad: boolean, given: ThumbnailSettings, fails?: Fails) {
  const { env, sent } = harness(fails);
  const progress: number[] = [];
  const fallbackTitles = await regenerateThumbnails(env, items, quad, given, (done) => progress.push(done));
  return { sent, progress, fallbackTitles };
}

describe('bulk regeneration', () => {
  it('with ffmpeg asks the core once for the videos, falling back per item to the web view and then the placeholder', async () => {
    const { sent, progress, fallbackTitles } = await run([a, song, external], true, withFfmpeg, {
      ffmpeg: true,
      quad: new Set(['/m/a.mp4']),
    });
    expect(sent).toEqual([
      ['regenerate_thumbnails', ['a', 'x'], true, '/usr/bin/ffmpeg', 'high'],
      ['save_frame_as_thumbnail', 'a', 'frame:/m/a.mp4', undefined],
      ['save_frame_as_thumbnail', 'x', 'placeholder', undefined],
    ]);
    expect(progress).toEqual([1, 2, 3]);
    expect(fallbackTitles).toEqual(['a']);
  });

  it('settles each item in order as the core tells it, before the batch answers', async () => {
    let answer = () => {};
    const { env, sent } = harness({ ffmpeg: new Set(['b']) }, new Promise<void>((resolve) => (answer = resolve)));
    const progress: number[] = [];
    const done = regenerateThumbnails(env, [a, b, external], false, withFfmpeg, (count) => progress.push(count));
    await vi.waitFor(() => expect(progress).toEqual([1, 2, 3]));
    expect(sent).toEqual([
      ['regenerate_thumbnails', ['a', 'b', 'x'], false, '/usr/bin/ffmpeg', 'high'],
      ['save_frame_as_thumbnail', 'b', 'frame:/m/b.mp4', undefined],
    ]);
    answer();
    await done;
    expect(sent.at(-1)).toEqual(['answered']);
    expect(vi.mocked(console.error).mock.calls).toEqual([['Failed to bulk regenerate for b:', 'ffmpeg failed']]);
  });

  it('a batch refused as a whole sends every item its own way, and a second run waits for the first batch', async () => {
    const { env, sent } = harness({ batch: 'Command regenerate_thumbnails not found' });
    const first = regenerateThumbnails(env, [a], false, withFfmpeg, () => {});
    const second = regenerateThumbnails(env, [b], false, withFfmpeg, () => {});
    await Promise.all([first, second]);
    expect(sent).toEqual([
      ['regenerate_thumbnails', ['a'], false, '/usr/bin/ffmpeg', 'high'],
      ['save_frame_as_thumbnail', 'a', 'frame:/m/a.mp4', undefined],
      ['regenerate_thumbnails', ['b'], false, '/usr/bin/ffmpeg', 'high'],
      ['save_frame_as_thumbnail', 'b', 'frame:/m/b.mp4', undefined],
    ]);
  });

  it('without ffmpeg draws four frames, one frame when they fail, and lists each fallback once', async () => {
    const { sent, fallbackTitles } = await run([a, b], true, noFfmpeg, {
      quad: new Set(['/m/a.mp4', '/m/b.mp4']),
      frame: new Set(['/m/b.mp4']),
    });
    expect(sent).toEqual([
      ['save_frame_as_thumbnail', 'a', 'frame:/m/a.mp4', undefined],
      // b: the web view twice, then the placeholder.
      ['save_frame_as_thumbnail', 'b', 'placeholder', undefined],
    ]);
    expect(fallbackTitles).toEqual(['a', 'b']);
  });

  it('never gives an audio item the external-player placeholder: it is skipped, or loses its custom image', async () => {
    const { sent, progress } = await run([song, customSong], false, noFfmpeg, {
      frame: new Set(['/m/s.mp3', '/m/c.mp3']),
    });
    expect(sent).toEqual([['clear_custom_thumbnail', 'c']]);
    expect(progress).toEqual([1, 2]);
  });

  it('an item whose every way fails keeps its thumbnail', async () => {
    const { sent } = await run([a], false, noFfmpeg, { frame: new Set(['/m/a.mp4']), placeholder: true });
    expect(sent).toEqual([]);
  });
});

describe('clearing an item custom thumbnail', () => {
  async function clear(item: Video, fails?: Fails) {
    const { env, sent } = harness(fails);
    const alerts: string[] = [];
    const after: string[] = [];
    await clearVideoCustomThumbnail(
      {
        ...env,
        reloadLibrary: async () => void after.push('reload'),
        renewRefreshKey: () => after.push('refresh'),
        alert: (m) => alerts.push(m),
      },
      item,
    );
    return { sent, alerts, after };
  }

  it.each([
    ['an audio item only loses it', customSong, noFfmpeg, {}, [['clear_custom_thumbnail', 'c']]],
    [
      'a video gets an ffmpeg thumbnail',
      a,
      withFfmpeg,
      {},
      [['regenerate_thumbnail', 'a', true, '/usr/bin/ffmpeg', 'high']],
    ],
    [
      'a video without ffmpeg gets a frame stored as not custom',
      a,
      noFfmpeg,
      {},
      [['save_frame_as_thumbnail', 'a', 'quad:/m/a.mp4', false]],
    ],
    [
      'a video no way can draw loses it',
      a,
      withFfmpeg,
      { ffmpeg: true, quad: new Set(['/m/a.mp4']), placeholder: true },
      [
        ['regenerate_thumbnail', 'a', true, '/usr/bin/ffmpeg', 'high'],
        ['clear_custom_thumbnail', 'a'],
      ],
    ],
  ])('%s', async (_, item, given, fails, expected) => {
    settings = given;
    const { sent, alerts, after } = await clear(item, fails);
    expect(sent).toEqual(expected);
    expect(alerts).toEqual([]);
    expect(after).toEqual(['reload', 'refresh']);
  });
});

import { beforeEach, describe, expect, it, vi } from 'vitest';
import type { Video } from '../lib/records';
import { video } from '../shell/library-fixture.test-util';
import { clearVideoCustomThumbnail, regenerateThumbnails, type ThumbnailEnv, type ThumbnailSettings } from './thumbnail-actions';

/** A recording stand-in for the core and the web view; `fails` names the ways that fail. */
function harness(fails: { ffmpeg?: boolean; quad?: Set<string>; frame?: Set<string>; placeholder?: boolean } = {}) {
  const sent: unknown[][] = [];
  const env: ThumbnailEnv = {
    commands: {
      regenerateThumbnail: async (...args) => {
        sent.push(['regenerate_thumbnail', ...args]);
        if (fails.ffmpeg) throw 'ffmpeg failed';
        return '/t/x.webp';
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
const withFfmpeg: ThumbnailSettings = { ffmpegPath: '/usr/bin/ffmpeg', thumbnailQuality: 'high', useQuadThumbnail: true };

beforeEach(() => {
  settings = noFfmpeg;
  vi.spyOn(console, 'error').mockImplementation(() => {});
  vi.spyOn(console, 'warn').mockImplementation(() => {});
});

const a = video({ id: 'a', videoUrl: '/m/a.mp4' });
const b = video({ id: 'b', videoUrl: '/m/b.mp4' });
const external = video({ id: 'x', videoUrl: '/m/x.wmv', needsExternalPlayer: true });
const song = video({ id: 's', videoUrl: '/m/s.mp3', mediaType: 'audio' });
const customSong = video({ id: 'c', videoUrl: '/m/c.mp3', mediaType: 'audio', customThumbnail: true });

async function run(items: Video[], quad: boolean, given: ThumbnailSettings, fails?: Parameters<typeof harness>[0]) {
  const { env, sent } = harness(fails);
  const progress: number[] = [];
  const fallbackTitles = await regenerateThumbnails(env, items, quad, given, (done) => progress.push(done));
  return { sent, progress, fallbackTitles };
}

describe('bulk regeneration', () => {
  it('with ffmpeg asks the core for each item, falling back to the web view and then the placeholder', async () => {
    const { sent, progress, fallbackTitles } = await run([a, external], true, withFfmpeg, { ffmpeg: true, quad: new Set(['/m/a.mp4']) });
    expect(sent).toEqual([
      ['regenerate_thumbnail', 'a', true, '/usr/bin/ffmpeg', 'high'],
      ['save_frame_as_thumbnail', 'a', 'frame:/m/a.mp4', undefined],
      ['regenerate_thumbnail', 'x', true, '/usr/bin/ffmpeg', 'high'],
      ['save_frame_as_thumbnail', 'x', 'placeholder', undefined],
    ]);
    expect(progress).toEqual([1, 2]);
    expect(fallbackTitles).toEqual(['a']);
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
    const { sent, progress } = await run([song, customSong], false, noFfmpeg, { frame: new Set(['/m/s.mp3', '/m/c.mp3']) });
    expect(sent).toEqual([['clear_custom_thumbnail', 'c']]);
    expect(progress).toEqual([1, 2]);
  });

  it('an item whose every way fails keeps its thumbnail', async () => {
    const { sent } = await run([a], false, noFfmpeg, { frame: new Set(['/m/a.mp4']), placeholder: true });
    expect(sent).toEqual([]);
  });
});

describe('clearing an item custom thumbnail', () => {
  async function clear(item: Video, fails?: Parameters<typeof harness>[0]) {
    const { env, sent } = harness(fails);
    const alerts: string[] = [];
    const after: string[] = [];
    await clearVideoCustomThumbnail(
      { ...env, reloadLibrary: async () => void after.push('reload'), renewRefreshKey: () => after.push('refresh'), alert: (m) => alerts.push(m) },
      item,
    );
    return { sent, alerts, after };
  }

  it.each([
    ['an audio item only loses it', customSong, noFfmpeg, {}, [['clear_custom_thumbnail', 'c']]],
    ['a video gets an ffmpeg thumbnail', a, withFfmpeg, {}, [['regenerate_thumbnail', 'a', true, '/usr/bin/ffmpeg', 'high']]],
    ['a video without ffmpeg gets a frame stored as not custom', a, noFfmpeg, {}, [['save_frame_as_thumbnail', 'a', 'quad:/m/a.mp4', false]]],
    ['a video no way can draw loses it', a, withFfmpeg, { ffmpeg: true, quad: new Set(['/m/a.mp4']), placeholder: true }, [
      ['regenerate_thumbnail', 'a', true, '/usr/bin/ffmpeg', 'high'],
      ['clear_custom_thumbnail', 'a'],
    ]],
  ])('%s', async (_, item, given, fails, expected) => {
    settings = given;
    const { sent, alerts, after } = await clear(item, fails);
    expect(sent).toEqual(expected);
    expect(alerts).toEqual([]);
    expect(after).toEqual(['reload', 'refresh']);
  });
});

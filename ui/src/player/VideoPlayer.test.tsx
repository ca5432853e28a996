// @vitest-environment jsdom
import { act, createElement } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { installFakeShell, removeFakeShell } from '../lib/fake-shell.test-util';
import type { Video } from '../lib/records';
import type { AutoPlayMode } from '../lib/settings';
import { video } from '../lib/library-fixture.test-util';
import { settle } from '../lib/test-root.test-util';
import { VideoPlayer, type VideoPlayerProps } from './VideoPlayer';

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

// jsdom has no media playback: the element's errors and metadata are played out by hand here.
interface Given {
  /** The list the player takes its next item from, also the whole library. */
  queue?: Video[];
  autoPlayNext?: boolean;
  autoPlayMode?: AutoPlayMode;
  reloadLibrary?: () => Promise<void>;
  openMedia?: (video: Video | null) => Promise<void>;
}

function props(item: Video, given: Given = {}): VideoPlayerProps {
  const noop = () => {};
  const done = async () => {};
  const queue = given.queue ?? [item];
  return {
    video: item,
    library: { allVideos: queue, reloadLibrary: given.reloadLibrary ?? done, renewRefreshKey: noop },
    lists: { currentList: queue },
    navigation: { openMedia: given.openMedia ?? done, relinkItem: done },
    playback: {
      autoPlayNext: given.autoPlayNext ?? true,
      autoPlayMode: given.autoPlayMode ?? 'sequential',
      cyclePlaybackMode: noop,
    },
    playlists: { playlists: [] },
    actions: {
      removeTagFromOpenItem: done,
      updateRating: done,
      renameItem: done,
      addItemToPlaylist: done,
      removeItemFromPlaylist: done,
    },
    settings: { externalPlayerPath: '', openSettings: noop },
    dialogs: { openTagEditor: noop },
  };
}

describe('VideoPlayer', () => {
  let root: Root;
  let container: HTMLDivElement;
  let answers: Record<string, (args: Record<string, unknown>) => unknown>;
  let post: ReturnType<typeof installFakeShell>;
  beforeEach(() => {
    localStorage.clear();
    sessionStorage.clear();
    vi.spyOn(window.HTMLMediaElement.prototype, 'play').mockResolvedValue(undefined);
    vi.spyOn(window.HTMLMediaElement.prototype, 'pause').mockImplementation(() => {});
    vi.spyOn(console, 'error').mockImplementation(() => {});
    vi.spyOn(console, 'warn').mockImplementation(() => {});
    answers = {
      get_video_position: () => 0,
      path_exists: () => true,
      probe_file_codec: () => 'HEVC',
      refresh_video_metadata: () => [60, null],
      check_duplicates: () => [],
      get_video_playlists: () => [],
    };
    post = installFakeShell(async ({ cmd, args }) => answers[cmd]?.(args as Record<string, unknown>) ?? null);
    container = document.createElement('div');
    document.body.append(container);
    root = createRoot(container);
  });
  afterEach(() => {
    act(() => root.unmount());
    container.remove();
    removeFakeShell();
    vi.restoreAllMocks();
  });

  const draw = (p: VideoPlayerProps) => act(() => root.render(createElement(VideoPlayer, p)));
  const sent = (name: string) => post.mock.calls.map(([message]) => message).filter((message) => message.cmd === name);
  const media = () => container.querySelector<HTMLVideoElement>('[data-testid="player-media"]');
  const fail = async (code: number) => {
    const element = media() as HTMLVideoElement;
    Object.defineProperty(element, 'error', { value: { code, message: '' } });
    act(() => element.dispatchEvent(new Event('error')));
    await settle();
  };
  const screen = () => container.querySelector('[data-testid$="-screen"]')?.getAttribute('data-testid') ?? null;

  it.each([
    [2, true, 'load-error-screen', 0],
    [4, false, 'missing-file-screen', 1],
    [3, true, 'codec-screen', 1],
  ])('a media error %i with the file there: %s gives the %s', async (code, exists, expected, fileChecks) => {
    answers.path_exists = () => exists;
    draw(props(video({ id: 'a' })));
    await settle();
    await fail(code);
    expect([screen(), sent('path_exists').length, media()]).toEqual([expected, fileChecks, null]);
  });

  // This web view may report no picture at first for a video it then shows: only a second played
  // without one counts.
  it.each([
    ['video', 0, 'codec-screen'],
    ['video', 320, null],
    ['audio', 0, null],
  ])('a %s item whose picture is %i wide after a second of playback: %s', async (mediaType, width, expected) => {
    draw(props(video({ id: 'a', mediaType })));
    await settle();
    const element = media() as HTMLVideoElement;
    act(() => element.dispatchEvent(new Event('loadedmetadata')));
    await settle();
    expect(screen()).toBeNull();
    Object.defineProperty(element, 'videoWidth', { value: width });
    Object.defineProperty(element, 'videoHeight', { value: (width * 3) / 4 });
    Object.defineProperty(element, 'played', { value: { length: 1, start: () => 0, end: () => 1.2 } });
    act(() => element.dispatchEvent(new Event('timeupdate')));
    await settle();
    expect(screen()).toBe(expected);
  });

  it('probes the codec once with the trimmed ffmpeg path and names an HEVC file as such', async () => {
    localStorage.setItem('rkp_ffmpegPath', ' /opt/ffmpeg/ffmpeg ');
    sessionStorage.setItem('rkp_ffmpegValid', '1');
    draw(props(video({ id: 'a', videoUrl: '/m/a.mkv' })));
    await settle();
    await fail(4);
    expect(sent('probe_file_codec').map((message) => message.args)).toEqual([
      { path: '/m/a.mkv', ffmpegPath: '/opt/ffmpeg/ffmpeg' },
    ]);
    expect(container.textContent).toContain('HEVC (H.265) — お使いの環境で未対応のコーデックです');
  });

  it('refreshes an incomplete item once on opening, and reloads the library only on a change', async () => {
    localStorage.setItem('rkp_ffmpegPath', '/opt/ffmpeg/ffmpeg');
    sessionStorage.setItem('rkp_ffmpegValid', '1');
    const reloadLibrary = vi.fn(async () => {});
    answers.refresh_video_metadata = () => [20, '320x180'];
    const same = video({ id: 'a', duration: 0, resolution: null });
    draw(props(same, { reloadLibrary }));
    await settle();
    answers.refresh_video_metadata = () => [0, null];
    draw(props({ ...same, title: 'renamed' }, { reloadLibrary }));
    await settle();
    expect(reloadLibrary).toHaveBeenCalledTimes(1);
    draw(props(video({ id: 'b', duration: 0, resolution: null }), { reloadLibrary }));
    await settle();
    expect(sent('refresh_video_metadata').map((message) => message.args)).toEqual([
      { videoId: 'a', ffmpegPath: '/opt/ffmpeg/ffmpeg' },
      { videoId: 'b', ffmpegPath: '/opt/ffmpeg/ffmpeg' },
    ]);
    expect(reloadLibrary).toHaveBeenCalledTimes(1);
  });

  it('resumes with the answer that arrives after the metadata', async () => {
    let answer: (position: number) => void = () => {};
    answers.get_video_position = () => new Promise((resolve) => (answer = resolve));
    draw(props(video({ id: 'a', lastPosition: 3 })));
    await settle();
    const element = media() as HTMLVideoElement;
    for (const [name, value] of [
      ['duration', 60],
      ['videoWidth', 320],
      ['videoHeight', 180],
    ] as const) {
      Object.defineProperty(element, name, { value });
    }
    act(() => element.dispatchEvent(new Event('loadedmetadata')));
    expect(element.currentTime).toBe(3);
    answer(42);
    await settle();
    expect(element.currentTime).toBe(42);
  });

  describe('at the end of the media', () => {
    const [a, b] = [video({ id: 'a', title: 'A' }), video({ id: 'b', title: 'B' })];
    const end = () => act(() => media()?.dispatchEvent(new Event('ended')));
    const countdown = () => container.querySelector('[data-testid="countdown"]')?.textContent ?? null;

    it('counts down from 5 and opens the next item, unless cancelled', async () => {
      vi.useFakeTimers();
      try {
        const openMedia = vi.fn(async () => {});
        draw(props(a, { queue: [a, b], openMedia }));
        end();
        expect(countdown()).toMatch(/^Next video in5B/);
        act(() => vi.advanceTimersByTime(3000));
        expect(countdown()).toMatch(/^Next video in2B/);
        act(() => vi.advanceTimersByTime(2000));
        expect([countdown(), openMedia.mock.calls]).toEqual([null, [[b]]]);

        end();
        act(() => (container.querySelector('[data-testid="countdown"] button') as HTMLButtonElement).click());
        act(() => vi.advanceTimersByTime(6000));
        expect([countdown(), openMedia.mock.calls.length]).toEqual([null, 1]);
      } finally {
        vi.useRealTimers();
      }
    });

    it.each([
      ['repeat starts the item again', true, 'repeat' as const, [a, b], true],
      ['continuation off stops', false, 'sequential' as const, [a, b], false],
      ['no next item stops', true, 'sequential' as const, [a], false],
    ])('%s', async (_, autoPlayNext, autoPlayMode, queue, restarted) => {
      draw(props(a, { queue, autoPlayNext, autoPlayMode }));
      await settle();
      const element = media() as HTMLVideoElement;
      element.currentTime = 20;
      const play = vi.mocked(window.HTMLMediaElement.prototype.play);
      play.mockClear();
      end();
      expect([countdown(), element.currentTime === 0, play.mock.calls.length > 0]).toEqual([
        null,
        restarted,
        restarted,
      ]);
    });
  });
});

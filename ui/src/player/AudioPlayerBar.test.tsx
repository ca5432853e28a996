// @vitest-environment jsdom
import { act } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { installFakeShell, removeFakeShell } from '../lib/fake-shell.test-util';
import { mountTestRoot, settle, settleUntil } from '../lib/test-root.test-util';
import type { Video } from '../lib/records';
import { video } from '../lib/library-fixture.test-util';
import type { AutoPlayMode } from '../lib/settings';
import type { Playback } from '../state/use-playback';
import { AudioPlayerBar } from './AudioPlayerBar';

const track = (id: string, fields: Partial<Video> = {}) =>
  video({ id, mediaType: 'audio', videoUrl: `/music/${id}.mp3`, ...fields });

describe('AudioPlayerBar', () => {
  let mounted: ReturnType<typeof mountTestRoot>;
  let answers: Record<string, (args: Record<string, unknown>) => unknown>;
  let post: ReturnType<typeof installFakeShell>;
  beforeEach(() => {
    localStorage.clear();
    vi.spyOn(window.HTMLMediaElement.prototype, 'play').mockResolvedValue(undefined);
    vi.spyOn(window.HTMLMediaElement.prototype, 'pause').mockImplementation(() => {});
    vi.spyOn(console, 'error').mockImplementation(() => {});
    vi.spyOn(window, 'alert').mockImplementation(() => {});
    answers = { path_exists: () => true };
    post = installFakeShell(async ({ cmd, args }) => answers[cmd]?.(args as Record<string, unknown>) ?? null);
    mounted = mountTestRoot();
  });
  afterEach(() => {
    mounted.unmount();
    removeFakeShell();
    vi.restoreAllMocks();
  });

  interface Given {
    video: Video;
    queue?: Video[];
    autoPlayNext?: boolean;
    autoPlayMode?: AutoPlayMode;
    updateAudioItem?: Playback['updateAudioItem'];
    externalPlayerPath?: string;
  }
  const draw = (given: Given) => {
    const noop = () => {};
    const done = async () => {};
    const queue = given.queue ?? [given.video];
    mounted.draw(AudioPlayerBar, {
      video: given.video,
      library: { allVideos: queue },
      playback: {
        audioQueue: queue,
        updateAudioItem: given.updateAudioItem ?? noop,
        closeAudio: noop,
        autoPlayNext: given.autoPlayNext ?? true,
        autoPlayMode: given.autoPlayMode ?? 'sequential',
        cyclePlaybackMode: noop,
      },
      navigation: { relinkItem: done },
      actions: { updateRating: done, renameItem: done, updateAudioMetadata: done },
      settings: { externalPlayerPath: given.externalPlayerPath ?? '', openSettings: noop },
      dialogs: { openTagEditor: noop },
    });
  };
  const media = () =>
    mounted.container.querySelector<HTMLAudioElement>('[data-testid="audio-media"]') as HTMLAudioElement;
  const sent = (name: string) => post.mock.calls.map(([message]) => message).filter((message) => message.cmd === name);

  it.each([
    [true, 'sequential', 'b', 42],
    [true, 'repeat', null, 0],
    [false, 'sequential', null, 42],
  ] as const)(
    'at the end of a track with continuation %s in mode %s: next %s, position %s',
    (autoPlayNext, autoPlayMode, next, position) => {
      const updateAudioItem = vi.fn();
      const queue = [track('a'), track('x', { needsExternalPlayer: true }), track('b')];
      draw({ video: queue[0] as Video, queue, autoPlayNext, autoPlayMode, updateAudioItem });
      media().currentTime = 42;
      act(() => media().dispatchEvent(new Event('ended')));
      expect([updateAudioItem.mock.calls[0]?.[0]?.id ?? null, media().currentTime]).toEqual([next, position]);
    },
  );

  it('a one-track queue stops at the end of its track', () => {
    const updateAudioItem = vi.fn();
    draw({ video: track('a'), updateAudioItem });
    act(() => media().dispatchEvent(new Event('ended')));
    expect(updateAudioItem).not.toHaveBeenCalled();
  });

  it.each([
    [true, '再生できません: この形式には対応していません'],
    [false, '再生できません: ファイルが見つかりません'],
  ])('a track that fails to load with its file there: %s shows %j until the track changes', async (exists, text) => {
    answers.path_exists = () => exists;
    draw({ video: track('a') });
    act(() => media().dispatchEvent(new Event('error')));
    const shown = () => mounted.container.querySelector('[data-testid="audio-error"]')?.textContent;
    await settleUntil(() => shown() !== undefined);
    expect(shown()).toBe(text);
    draw({ video: track('b') });
    await settle();
    expect(mounted.container.querySelector('[data-testid="audio-error"]')).toBeNull();
  });

  it('reads the stored volume within 0..1, stores it back, and gives the element its square', () => {
    localStorage.setItem('rkp_audioVolume', '2');
    draw({ video: track('a') });
    expect([localStorage.getItem('rkp_audioVolume'), media().volume]).toEqual(['1', 1]);
    localStorage.setItem('rkp_audioVolume', '0.5');
    mounted.unmount();
    mounted = mountTestRoot();
    draw({ video: track('a') });
    expect(media().volume).toBe(0.25);
  });

  it('hands an external-player track to the player at the trimmed path', async () => {
    draw({ video: track('a', { needsExternalPlayer: true }), externalPlayerPath: ' /usr/bin/player ' });
    expect(mounted.container.querySelector('[data-testid="audio-media"]')).toBeNull();
    act(() => (mounted.container.querySelector('[title="外部プレーヤーで再生"]') as HTMLButtonElement).click());
    await settle();
    expect(sent('open_with_external_player').map((message) => message.args)).toEqual([
      { playerExe: '/usr/bin/player', videoPath: '/music/a.mp3' },
    ]);
  });
});

// @vitest-environment jsdom
import { act, createElement } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { installFakeShell, removeFakeShell } from '../lib/fake-shell.test-util';
import type { Video } from '../lib/records';
import { video } from '../lib/library-fixture.test-util';
import { settle } from '../lib/test-root.test-util';
import { frameCandidate, quadCandidateInPage } from './thumbnail-candidates';
import { useThumbnailPicker } from './use-thumbnail-picker';

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

// jsdom has no canvas: the page-made candidates stand in.
vi.mock('./thumbnail-candidates', async (original) => ({
  ...(await original<typeof import('./thumbnail-candidates')>()),
  frameCandidate: vi.fn(async () => 'data:image/webp;base64,RlJBTUU='),
  quadCandidateInPage: vi.fn(async () => 'data:image/webp;base64,UVVBRA=='),
}));

type Picker = ReturnType<typeof useThumbnailPicker>;

describe('useThumbnailPicker', () => {
  let root: Root;
  let picker: Picker;
  let answers: Record<string, (args: Record<string, unknown>) => unknown>;
  let post: ReturnType<typeof installFakeShell>;
  const onThumbnailChanged = vi.fn();
  const element = document.createElement('video');
  Object.defineProperty(element, 'videoWidth', { value: 320 });

  const draw = (item: Video) =>
    act(() =>
      root.render(
        createElement(function Probe() {
          picker = useThumbnailPicker({
            video: item,
            media: () => element,
            onThumbnailChanged,
            onPositionRestored: () => {},
          });
          return null;
        }),
      ),
    );
  const sent = (name: string) =>
    post.mock.calls
      .map(([message]) => message)
      .filter((message) => message.cmd === name)
      .map((message) => message.args);

  beforeEach(() => {
    localStorage.clear();
    sessionStorage.clear();
    onThumbnailChanged.mockReset();
    vi.mocked(quadCandidateInPage).mockClear();
    vi.spyOn(console, 'error').mockImplementation(() => {});
    (globalThis as { __reelkeepMediaBase?: string }).__reelkeepMediaBase = 'http://127.0.0.1:1/token/';
    answers = {
      regenerate_thumbnail: () => '/data/thumbnails/a.webp',
      save_frame_as_thumbnail: () => '/data/thumbnails/a.webp',
    };
    post = installFakeShell(async ({ cmd, args }) => answers[cmd]?.(args as Record<string, unknown>) ?? null);
    root = createRoot(document.createElement('div'));
  });
  afterEach(() => {
    act(() => root.unmount());
    removeFakeShell();
    vi.restoreAllMocks();
  });

  const useFfmpeg = () => {
    localStorage.setItem('rkp_ffmpegPath', ' /opt/ffmpeg/ffmpeg ');
    localStorage.setItem('rkp_thumbnailQuality', 'low');
    sessionStorage.setItem('rkp_ffmpegValid', '1');
  };

  it('with ffmpeg usable the core makes the four frames; choosing them stores nothing more', async () => {
    useFfmpeg();
    draw(video({ id: 'a' }));
    await act(() => picker.start());
    expect(sent('regenerate_thumbnail')).toEqual([
      { videoId: 'a', useQuadThumbnail: true, ffmpegPath: '/opt/ffmpeg/ffmpeg', thumbnailQuality: 'low' },
    ]);
    expect(picker.quadImage).toMatch(/^http:\/\/127\.0\.0\.1:1\/token\/%2Fdata%2Fthumbnails%2Fa\.webp\?t=\d+$/);
    expect([picker.preset.width, picker.currentFrameImage, picker.generating]).toEqual([
      320,
      'data:image/webp;base64,RlJBTUU=',
      false,
    ]);
    await act(() => picker.choose('quad'));
    expect([sent('save_frame_as_thumbnail'), onThumbnailChanged.mock.calls, picker.open]).toEqual([[], [['a']], false]);
  });

  it('leaves a custom thumbnail alone until a candidate is chosen', async () => {
    useFfmpeg();
    draw(video({ id: 'a', customThumbnail: true }));
    await act(() => picker.start());
    act(() => picker.close());
    expect([
      sent('regenerate_thumbnail'),
      sent('save_frame_as_thumbnail'),
      vi.mocked(quadCandidateInPage).mock.calls.length,
    ]).toEqual([[], [], 1]);
    await act(() => picker.start());
    await act(() => picker.choose('quad'));
    expect(sent('save_frame_as_thumbnail')).toEqual([{ videoId: 'a', base64Data: 'UVVBRA==' }]);
  });

  it('stores the chosen frame without the custom mark, and reloads only when it was stored', async () => {
    draw(video({ id: 'a' }));
    await act(() => picker.start());
    await act(() => picker.choose('frame'));
    expect([sent('save_frame_as_thumbnail'), onThumbnailChanged.mock.calls]).toEqual([
      [{ videoId: 'a', base64Data: 'RlJBTUU=' }],
      [['a']],
    ]);
    answers.save_frame_as_thumbnail = () => Promise.reject('Write error: disk full');
    await act(() => picker.start());
    await act(() => picker.choose('frame'));
    expect([onThumbnailChanged.mock.calls.length, picker.open, picker.saving]).toEqual([1, false, false]);
  });

  it('a failed capture shows its column as unavailable and frees the button', async () => {
    vi.mocked(quadCandidateInPage).mockRejectedValueOnce(new Error('Seek to 12.00s timed out'));
    vi.mocked(frameCandidate).mockRejectedValueOnce(new Error('encoder failed'));
    draw(video({ id: 'a' }));
    await act(() => picker.start());
    await settle();
    expect([picker.quadImage, picker.quadUnavailable, picker.generating]).toEqual([null, true, false]);
    expect([picker.currentFrameImage, picker.frameUnavailable]).toEqual([null, true]);
  });
});

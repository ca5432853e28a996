// @vitest-environment jsdom
import { act } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { mountTestRoot } from '../lib/test-root.test-util';
import { useBookmarks } from './use-bookmarks';

vi.mock('../model/bookmarks', async (original) => ({
  ...(await original<typeof import('../model/bookmarks')>()),
  // jsdom has no canvas: the picture stands in.
  captureBookmarkPicture: async () => 'data:image/webp;base64,UklGRg==',
}));

type Hook = ReturnType<typeof useBookmarks>;

describe('useBookmarks', () => {
  let mounted: ReturnType<typeof mountTestRoot>;
  let hook: Hook;
  const element = { currentTime: 0 } as HTMLVideoElement;
  function Probe({ videoId }: { videoId: string }) {
    hook = useBookmarks(videoId, () => element);
    return null;
  }
  const draw = (videoId: string) => mounted.draw(Probe, { videoId });

  beforeEach(() => {
    localStorage.clear();
    mounted = mountTestRoot();
    vi.spyOn(window, 'alert').mockImplementation(() => {});
    vi.spyOn(console, 'error').mockImplementation(() => {});
  });
  afterEach(() => {
    mounted.unmount();
    vi.restoreAllMocks();
  });

  it('stores each mark at once and shows the open item’s own list', async () => {
    localStorage.setItem('rkp_bookmarks_b', '[{"id":"bm_1","time":1,"thumbnail":"x"}]');
    draw('a');
    element.currentTime = 7.5;
    await act(() => hook.add());
    expect(JSON.parse(localStorage.getItem('rkp_bookmarks_a') ?? '')).toMatchObject([{ time: 7.5 }]);
    draw('b');
    expect(hook.list.map((m) => m.id)).toEqual(['bm_1']);
    act(() => hook.remove('bm_1'));
    expect([hook.list, localStorage.getItem('rkp_bookmarks_b')]).toEqual([[], '[]']);
  });

  it('a mark finished after another item opened goes to the item it was made on', async () => {
    draw('a');
    element.currentTime = 3;
    const adding = hook.add();
    draw('b');
    await act(() => adding);
    expect([hook.list, readStored('a').length]).toEqual([[], 1]);
  });

  it('a list the storage refuses is not shown as stored, and the user is told', async () => {
    draw('a');
    element.currentTime = 1;
    await act(() => hook.add());
    vi.spyOn(Storage.prototype, 'setItem').mockImplementation(() => {
      throw new DOMException('The quota has been exceeded.', 'QuotaExceededError');
    });
    element.currentTime = 2;
    await act(() => hook.add());
    expect(hook.list.map((m) => m.time)).toEqual([1]);
    expect(readStored('a').map((m: { time: number }) => m.time)).toEqual([1]);
    expect(window.alert).toHaveBeenCalledWith('ブックマークを保存できませんでした: The quota has been exceeded.');
  });
});

const readStored = (videoId: string) => JSON.parse(localStorage.getItem(`rkp_bookmarks_${videoId}`) ?? '[]');

// @vitest-environment jsdom
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { removeAllBookmarks } from '../lib/settings';
import { collectBookmarkRows, restoreBookmarks } from './bookmark-rows';

const picture = 'data:image/webp;base64,UklGRg==';

beforeEach(() => {
  localStorage.clear();
});

describe('collectBookmarkRows', () => {
  it('takes every well-formed mark of every list, skipping what fails the test without a message', () => {
    localStorage.setItem('rkp_theme', 'dark');
    localStorage.setItem(
      'rkp_bookmarks_v1',
      JSON.stringify([
        { id: 'bm_1', time: 1.5, thumbnail: picture },
        { id: 7, time: 2, thumbnail: picture },
        { id: 'bm_3', time: '3', thumbnail: picture },
        { id: 'bm_4', time: 4 },
        null,
        { id: 'bm_5', time: 5, thumbnail: picture, extra: true },
      ]),
    );
    localStorage.setItem('rkp_bookmarks_not-json', '[{');
    localStorage.setItem('rkp_bookmarks_not-a-list', '{"id":"bm_9"}');
    localStorage.setItem('rkp_bookmarks_gone-item', JSON.stringify([{ id: 'bm_8', time: 0, thumbnail: picture }]));
    const rows = collectBookmarkRows();
    expect(rows).toHaveLength(3);
    expect(rows).toEqual(
      expect.arrayContaining([
        { video_id: 'v1', bookmark_id: 'bm_1', time: 1.5, thumbnail: picture },
        { video_id: 'v1', bookmark_id: 'bm_5', time: 5, thumbnail: picture },
        { video_id: 'gone-item', bookmark_id: 'bm_8', time: 0, thumbnail: picture },
      ]),
    );
    // Within a list, the list's order.
    expect(rows.filter((row) => row.video_id === 'v1').map((row) => row.bookmark_id)).toEqual(['bm_1', 'bm_5']);
  });

  it('gives an empty list when there are no bookmarks', () => {
    expect(collectBookmarkRows()).toEqual([]);
  });
});

describe('restoring after an import', () => {
  it('removes every list, even many in a row, and nothing else', () => {
    for (let n = 0; n < 5; n++) localStorage.setItem(`rkp_bookmarks_${n}`, '[]');
    localStorage.setItem('rkp_theme', 'dark');
    removeAllBookmarks();
    expect(Object.keys(localStorage)).toEqual(['rkp_theme']);
  });

  it('groups rows by item in order of appearance, sorts each by time keeping ties in order, and counts string ids only', () => {
    const result = restoreBookmarks([
      { video_id: 'a', bookmark_id: 'bm_2', time: 20, thumbnail: picture },
      { video_id: 'b', bookmark_id: 'bm_9', time: 1, thumbnail: picture },
      { video_id: 'a', bookmark_id: 'bm_1', time: 10, thumbnail: picture },
      { video_id: 'a', bookmark_id: 'bm_3', time: 10, thumbnail: picture },
      { video_id: 42, bookmark_id: 'bm_x', time: 1, thumbnail: picture },
    ]);
    expect(result).toEqual({ taken: 4, notStored: 0 });
    expect(JSON.parse(localStorage.getItem('rkp_bookmarks_a')!).map((mark: { id: string }) => mark.id)).toEqual([
      'bm_1',
      'bm_3',
      'bm_2',
    ]);
    // The stored form: id, time, thumbnail, without spaces.
    expect(localStorage.getItem('rkp_bookmarks_b')).toBe(`[{"id":"bm_9","time":1,"thumbnail":"${picture}"}]`);
  });

  it.each([
    [picture, picture],
    ['data:image/png;base64,iVBORw==', 'data:image/png;base64,iVBORw=='],
    ['http://example.invalid/track.png', ''],
    ['DATA:image/webp;base64,AA', ''],
    ['javascript:alert(1)', ''],
  ])('keeps the picture %s only as an inline image', (thumbnail, kept) => {
    restoreBookmarks([{ video_id: 'a', bookmark_id: 'bm_1', time: 3, thumbnail }]);
    expect(JSON.parse(localStorage.getItem('rkp_bookmarks_a')!)).toEqual([{ id: 'bm_1', time: 3, thumbnail: kept }]);
  });

  it('writes each list on its own: a list the full storage refuses is counted, the others are kept', () => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
    const setItem = Storage.prototype.setItem;
    vi.spyOn(Storage.prototype, 'setItem').mockImplementation(function (this: Storage, key: string, value: string) {
      if (key === 'rkp_bookmarks_big') throw new DOMException('quota', 'QuotaExceededError');
      setItem.call(this, key, value);
    });
    const result = restoreBookmarks([
      { video_id: 'big', bookmark_id: 'bm_1', time: 1, thumbnail: picture },
      { video_id: 'big', bookmark_id: 'bm_2', time: 2, thumbnail: picture },
      { video_id: 'small', bookmark_id: 'bm_3', time: 3, thumbnail: picture },
    ]);
    expect(result).toEqual({ taken: 3, notStored: 2 });
    expect(localStorage.getItem('rkp_bookmarks_big')).toBeNull();
    expect(localStorage.getItem('rkp_bookmarks_small')).not.toBeNull();
  });

  it('takes nothing from an answer without a list', () => {
    expect(restoreBookmarks(undefined)).toEqual({ taken: 0, notStored: 0 });
    expect(restoreBookmarks([])).toEqual({ taken: 0, notStored: 0 });
  });
});

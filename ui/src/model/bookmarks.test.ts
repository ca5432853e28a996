// @vitest-environment jsdom
import { describe, expect, it } from 'vitest';
import { newBookmark, readBookmarks, storeBookmarks, withBookmark, withoutBookmark } from './bookmarks';

const mark = (id: string, time: number) => ({ id, time, thumbnail: `data:image/webp;base64,${id}` });

describe('stored bookmark lists', () => {
  it.each([
    ['absent', null, []],
    ['not JSON', '[{"id":', []],
    ['not a list', '{"id":"bm_1"}', []],
    ['a list', '[{"id":"bm_1","time":2.5,"thumbnail":"data:x"}]', [{ id: 'bm_1', time: 2.5, thumbnail: 'data:x' }]],
  ])('%s reads as its marks', (_, stored, expected) => {
    localStorage.clear();
    if (stored !== null) localStorage.setItem('rkp_bookmarks_v1', stored);
    expect(readBookmarks('v1')).toEqual(expected);
  });

  it('writes compact JSON with id, time and thumbnail in that order, an empty list as "[]"', () => {
    storeBookmarks('v1', [newBookmark(1717171717171.9, 12.345, 'data:image/webp;base64,AA==')]);
    expect(localStorage.getItem('rkp_bookmarks_v1')).toBe(
      '[{"id":"bm_1717171717171","time":12.345,"thumbnail":"data:image/webp;base64,AA=="}]',
    );
    storeBookmarks('v1', []);
    expect(localStorage.getItem('rkp_bookmarks_v1')).toBe('[]');
  });
});

describe('list changes', () => {
  it('keeps the list by time, and marks at an equal time in the order made', () => {
    let list = withBookmark([], mark('bm_3', 30));
    list = withBookmark(list, mark('bm_1', 10));
    list = withBookmark(list, mark('bm_2', 10));
    list = withBookmark(list, mark('bm_4', 10));
    expect(list.map((m) => m.id)).toEqual(['bm_1', 'bm_2', 'bm_4', 'bm_3']);
    expect(withoutBookmark(list, 'bm_2').map((m) => m.id)).toEqual(['bm_1', 'bm_4', 'bm_3']);
  });
});

// Scene bookmarks live only in browser storage, one JSON list per item (lib/settings.ts). A library
// export carries them as rows; an import replaces them with the rows it returns.

import type { BookmarkRow } from '../lib/records';
import { allBookmarkLists } from '../lib/settings';
import { storeBookmarks, type Bookmark } from './bookmarks';

function isBookmark(value: unknown): value is Bookmark {
  if (typeof value !== 'object' || value === null) return false;
  const { id, time, thumbnail } = value as Record<string, unknown>;
  return typeof id === 'string' && typeof time === 'number' && typeof thumbnail === 'string';
}

/**
 * Every well-formed bookmark in storage, in the storage's key order and each list's order, also
 * those of items no longer in the library. Lists that are not JSON lists, and entries without a
 * string id, a number time and a string picture, are left out.
 */
export function collectBookmarkRows(storage: Storage = localStorage): BookmarkRow[] {
  return allBookmarkLists(storage).flatMap(({ videoId, list }) =>
    list
      .filter(isBookmark)
      .map((entry) => ({ video_id: videoId, bookmark_id: entry.id, time: entry.time, thumbnail: entry.thumbnail })),
  );
}

/**
 * A restored picture is kept only as an inline image: anything else (an address the web view
 * would fetch) is dropped and the mark keeps its time without a picture.
 */
function restoredPicture(thumbnail: string): string {
  return thumbnail.startsWith('data:image/') ? thumbnail : '';
}

export interface RestoredBookmarks {
  /** Rows taken from the answer: those with a string video id. */
  taken: number;
  /** Of those, the marks whose list the storage refused (its quota is about 5 MB). */
  notStored: number;
}

/**
 * Writes the rows back as one list per item, each sorted by time (equal times keep their order).
 * Each list is written on its own, so a full storage loses only the lists it refuses.
 */
export function restoreBookmarks(rows: unknown, storage: Storage = localStorage): RestoredBookmarks {
  const lists = new Map<string, Bookmark[]>();
  if (Array.isArray(rows)) {
    for (const row of rows as Partial<Record<keyof BookmarkRow, unknown>>[]) {
      if (typeof row?.video_id !== 'string') continue;
      const list = lists.get(row.video_id) ?? [];
      list.push({
        id: row.bookmark_id as string,
        time: row.time as number,
        thumbnail: restoredPicture(String(row.thumbnail)),
      });
      lists.set(row.video_id, list);
    }
  }
  let taken = 0;
  let notStored = 0;
  for (const [videoId, list] of lists) {
    taken += list.length;
    list.sort((a, b) => a.time - b.time);
    try {
      storeBookmarks(videoId, list, storage);
    } catch (error) {
      console.error('Failed to restore bookmarks of', videoId, error);
      notStored += list.length;
    }
  }
  return { taken, notStored };
}

// Scene bookmarks: the marks of one item live in browser storage as one JSON list (lib/settings.ts),
// ordered by time. Library export and import read and write the same form.

import { readBookmarkList, writeBookmarkList } from '../lib/settings';
import { encodeWebp, webpDataUrl } from '../lib/webp';

export interface Bookmark {
  /** "bm_" and the creation time in milliseconds. */
  id: string;
  /** Seconds, as the media element reported them. */
  time: number;
  /** WebP data URL of the frame at 480 x 272. */
  thumbnail: string;
}

/** Bookmark pictures have one fixed size, whatever the thumbnail quality setting says. */
export const bookmarkPicture = { width: 480, height: 272, quality: 0.7 };

/** The failure the user is shown when a list cannot be stored. */
export const bookmarkStoreFailure = (message: string) => `ブックマークを保存できませんでした: ${message}`;

/** The item's list; an absent entry or one that is not a JSON list reads as empty. */
export function readBookmarks(videoId: string, storage: Storage = localStorage): Bookmark[] {
  return readBookmarkList(videoId, storage) as Bookmark[];
}

/** Writes the item's list; throws when the storage refuses it (see writeBookmarkList). */
export function storeBookmarks(videoId: string, list: readonly Bookmark[], storage: Storage = localStorage): void {
  writeBookmarkList(videoId, list, storage);
}

export function newBookmark(createdAtMs: number, time: number, thumbnail: string): Bookmark {
  // Members in the stored order: id, time, thumbnail.
  return { id: `bm_${Math.floor(createdAtMs)}`, time, thumbnail };
}

/** The list with the mark added, by time; a mark at an equal time goes after the earlier ones. */
export function withBookmark(list: readonly Bookmark[], mark: Bookmark): Bookmark[] {
  return [...list, mark].sort((a, b) => a.time - b.time);
}

export function withoutBookmark(list: readonly Bookmark[], id: string): Bookmark[] {
  return list.filter((mark) => mark.id !== id);
}

/**
 * The element's current frame stretched to 480 x 272 (proportions not kept), as a WebP data URL;
 * null when no drawing context is available.
 */
export async function captureBookmarkPicture(element: CanvasImageSource): Promise<string | null> {
  const { width, height, quality } = bookmarkPicture;
  const canvas = document.createElement('canvas');
  canvas.width = width;
  canvas.height = height;
  const context = canvas.getContext('2d');
  if (!context) return null;
  context.drawImage(element, 0, 0, width, height);
  return webpDataUrl(await encodeWebp(canvas, quality));
}

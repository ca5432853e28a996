// The open item's scene bookmarks as the player holds them, written through to browser storage at
// every change.

import { useCallback, useEffect, useRef, useState } from 'react';
import { reportFailure } from '../lib/message-box';
import {
  bookmarkStoreFailure,
  captureBookmarkPicture,
  newBookmark,
  readBookmarks,
  storeBookmarks,
  withBookmark,
  withoutBookmark,
  type Bookmark,
} from '../model/bookmarks';

interface Held {
  videoId: string;
  list: readonly Bookmark[];
}

const none: readonly Bookmark[] = [];

function reportStoreFailure(error: unknown) {
  reportFailure(bookmarkStoreFailure, error, { log: '[Bookmarks] storing the list failed:' });
}

/**
 * Storage is written before the list on screen changes: a list the storage refuses (its quota is
 * about 5 MB, and every mark carries a picture) is never shown as stored, so nothing disappears
 * on the next start.
 */
export function useBookmarks(videoId: string, media: () => HTMLVideoElement | null) {
  const [held, setHeld] = useState<Held>(() => ({ videoId, list: readBookmarks(videoId) }));
  const latest = useRef(held);
  const openId = useRef(videoId);
  openId.current = videoId;

  useEffect(() => {
    if (latest.current.videoId === videoId) return;
    latest.current = { videoId, list: readBookmarks(videoId) };
    setHeld(latest.current);
  }, [videoId]);

  /** Applies a change to the list of `owner`, which may no longer be the open item. */
  const commit = useCallback((owner: string, change: (list: readonly Bookmark[]) => Bookmark[]) => {
    const base = latest.current.videoId === owner ? latest.current.list : readBookmarks(owner);
    const next = change(base);
    try {
      storeBookmarks(owner, next);
    } catch (error) {
      reportStoreFailure(error);
      return;
    }
    if (openId.current !== owner) return;
    latest.current = { videoId: owner, list: next };
    setHeld(latest.current);
  }, []);

  /** Marks the current position; the mark belongs to the item shown when it was asked for. */
  const add = useCallback(async () => {
    const element = media();
    if (!element) return;
    const owner = openId.current;
    const createdAt = Date.now();
    const time = element.currentTime;
    let picture: string | null;
    try {
      picture = await captureBookmarkPicture(element);
    } catch (error) {
      reportStoreFailure(error);
      return;
    }
    if (picture === null) return;
    const mark = newBookmark(createdAt, time, picture);
    commit(owner, (list) => withBookmark(list, mark));
  }, [commit, media]);

  const remove = useCallback((id: string) => commit(openId.current, (list) => withoutBookmark(list, id)), [commit]);

  return { list: held.videoId === videoId ? held.list : none, add, remove };
}

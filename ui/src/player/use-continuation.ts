// The related items beside the player, its next item and the countdown that opens it.

import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import type { Video } from '../lib/records';
import type { AutoPlayMode } from '../lib/settings';
import { nextAutoPlayItem, relatedVideos } from '../model/queue';

const countdownSeconds = 5;

/**
 * Computes a value again only when one of `keys` changes (compared with Object.is). Unlike
 * useMemo, which may drop its cache, the value is guaranteed to stay: a random choice made for
 * an item stays the one that the next button, the countdown and its title agree on.
 */
function useKept<T>(compute: () => T, keys: readonly unknown[]): T {
  const kept = useRef<{ keys: readonly unknown[]; value: T } | null>(null);
  const stale = !kept.current || keys.some((key, at) => !Object.is(key, kept.current?.keys[at]));
  if (stale) kept.current = { keys, value: compute() };
  return (kept.current as { value: T }).value;
}

interface ContinuationInput {
  video: Video;
  allVideos: readonly Video[];
  queue: readonly Video[];
  autoPlayNext: boolean;
  autoPlayMode: AutoPlayMode;
  onSelectVideo: (video: Video) => void;
}

export function useContinuation({
  video,
  allVideos,
  queue,
  autoPlayNext,
  autoPlayMode,
  onSelectVideo,
}: ContinuationInput) {
  const related = useMemo(() => relatedVideos(video, allVideos), [video, allVideos]);
  const nextItem = useKept(
    () => nextAutoPlayItem(video, queue, related, autoPlayMode),
    [video.id, video.mediaType, autoPlayMode, allVideos, queue],
  );

  const [countdown, setCountdown] = useState<number | null>(null);
  const [countdownItem, setCountdownItem] = useState<Video | null>(null);
  const timers = useRef<{ tick?: ReturnType<typeof setInterval>; open?: ReturnType<typeof setTimeout> }>({});

  const cancelCountdown = useCallback(() => {
    clearInterval(timers.current.tick);
    clearTimeout(timers.current.open);
    timers.current = {};
    setCountdown(null);
    setCountdownItem(null);
  }, []);

  const startCountdown = useCallback(
    (next: Video) => {
      cancelCountdown();
      setCountdown(countdownSeconds);
      setCountdownItem(next);
      let ticks = 0;
      const tick = setInterval(() => {
        ticks += 1;
        if (ticks >= countdownSeconds) clearInterval(tick);
        else setCountdown(countdownSeconds - ticks);
      }, 1000);
      const open = setTimeout(() => {
        clearInterval(tick);
        timers.current = {};
        setCountdown(null);
        setCountdownItem(null);
        onSelectVideo(next);
      }, countdownSeconds * 1000);
      timers.current = { tick, open };
    },
    [cancelCountdown, onSelectVideo],
  );

  // A countdown belongs to the item that ended: another item, or closing the player, ends it.
  useEffect(() => cancelCountdown, [video.id, cancelCountdown]);

  /**
   * The end of the media: stop, start again (repeat), or count down to the next item. Answers
   * whether playback goes on at once.
   */
  const mediaEnded = useCallback(
    (restart: () => void): boolean => {
      if (!autoPlayNext) return false;
      if (autoPlayMode === 'repeat') {
        restart();
        return true;
      }
      if (nextItem) startCountdown(nextItem);
      return false;
    },
    [autoPlayNext, autoPlayMode, nextItem, startCountdown],
  );

  return { related, nextItem, countdown, countdownItem, cancelCountdown, mediaEnded };
}

// What plays after the current item: related items, the player's next item, the audio bar's
// neighbours, and the continuation settings' cycle.

import type { Video } from '../lib/records';
import type { AutoPlayMode } from '../lib/settings';
import { parseStamp } from '../lib/timestamp';

export interface ContinuationSettings {
  autoPlayNext: boolean;
  autoPlayMode: AutoPlayMode;
}

/** A uniform draw in [0, 1); injectable so that the choice can be fixed in tests. */
export type Random = () => number;

const relatedLimit = 10;

interface Ranked {
  video: Video;
  at: number;
  score: number;
  seconds: number;
  nanos: number;
}

/** Higher score first, then the later creation time, then the library order. */
function ranksBefore(a: Ranked, b: Ranked): boolean {
  if (a.score !== b.score) return a.score > b.score;
  if (a.seconds !== b.seconds) return a.seconds > b.seconds;
  if (a.nanos !== b.nanos) return a.nanos > b.nanos;
  return a.at < b.at;
}

/**
 * The ten items of the open item's media type that share most of its tags (other items follow
 * those that share some). One pass keeping the best ten, so a large library is not sorted whole.
 */
export function relatedVideos(open: Video, allVideos: readonly Video[]): Video[] {
  const openTags = new Set(open.tags.map((tag) => tag.id));
  const best: Ranked[] = [];
  allVideos.forEach((video, at) => {
    if (video.id === open.id || video.mediaType !== open.mediaType) return;
    let score = 0;
    for (const tag of video.tags) if (openTags.has(tag.id)) score += 1;
    const instant = parseStamp(video.createdAt);
    const entry: Ranked = { video, at, score, seconds: instant?.seconds ?? -Infinity, nanos: instant?.nanos ?? 0 };
    if (best.length === relatedLimit && !ranksBefore(entry, best[relatedLimit - 1] as Ranked)) return;
    let place = best.length;
    while (place > 0 && ranksBefore(entry, best[place - 1] as Ranked)) place -= 1;
    best.splice(place, 0, entry);
    if (best.length > relatedLimit) best.pop();
  });
  return best.map((entry) => entry.video);
}

function drawOne<T>(items: readonly T[], random: Random): T | null {
  if (items.length === 0) return null;
  return items[Math.min(items.length - 1, Math.floor(random() * items.length))] ?? null;
}

const playableInPage = (video: Video) => !video.needsExternalPlayer;

/**
 * The item the player's next button and its countdown open. Within the queue (the items of the
 * open item's media type that play in the page), the following one, wrapping, or a random other;
 * when the open item is not among them or is alone there, the related items take over.
 */
export function nextAutoPlayItem(
  open: Video,
  queue: readonly Video[],
  related: readonly Video[],
  mode: AutoPlayMode,
  random: Random = Math.random,
): Video | null {
  const candidates = queue.filter((video) => video.mediaType === open.mediaType && playableInPage(video));
  const at = candidates.findIndex((video) => video.id === open.id);
  if (at >= 0 && candidates.length > 1) {
    if (mode === 'random')
      return drawOne(
        candidates.filter((video) => video.id !== open.id),
        random,
      );
    return candidates[(at + 1) % candidates.length] ?? null;
  }
  const fallback = related.filter(playableInPage);
  return mode === 'random' ? drawOne(fallback, random) : (fallback[0] ?? null);
}

const audioQueueOf = (queue: readonly Video[]) =>
  queue.filter((video) => video.mediaType === 'audio' && playableInPage(video));

/** The audio bar's next track; drawn anew at each use in random mode. */
export function nextTrack(
  current: Video,
  queue: readonly Video[],
  mode: AutoPlayMode,
  random: Random = Math.random,
): Video | null {
  const tracks = audioQueueOf(queue);
  if (tracks.length === 0) return null;
  if (mode === 'random')
    return drawOne(
      tracks.filter((video) => video.id !== current.id),
      random,
    );
  const at = tracks.findIndex((video) => video.id === current.id);
  return (at < 0 ? tracks[0] : tracks[(at + 1) % tracks.length]) ?? null;
}

/**
 * The library's record of a queued item. The audio queue is a copy taken when it was made; an item
 * renamed or relinked since then plays from its new path when it is reached.
 */
export function currentRecord(item: Video, library: readonly Video[]): Video {
  return library.find((video) => video.id === item.id) ?? item;
}

/** The audio bar's previous track, in queue order whatever the mode. */
export function previousTrack(current: Video, queue: readonly Video[]): Video | null {
  const tracks = audioQueueOf(queue);
  if (tracks.length === 0) return null;
  const at = tracks.findIndex((video) => video.id === current.id);
  return (at < 0 ? tracks[0] : tracks[(at - 1 + tracks.length) % tracks.length]) ?? null;
}

/** リピート → 順番 → ランダム → 自動再生 OFF → リピート. */
export function nextContinuation({ autoPlayNext, autoPlayMode }: ContinuationSettings): ContinuationSettings {
  if (!autoPlayNext) return { autoPlayNext: true, autoPlayMode: 'repeat' };
  if (autoPlayMode === 'repeat') return { autoPlayNext: true, autoPlayMode: 'sequential' };
  if (autoPlayMode === 'sequential') return { autoPlayNext: true, autoPlayMode: 'random' };
  return { autoPlayNext: false, autoPlayMode };
}

export type ContinuationDisplay = 'off' | AutoPlayMode;

export function continuationDisplay({ autoPlayNext, autoPlayMode }: ContinuationSettings): ContinuationDisplay {
  return autoPlayNext ? autoPlayMode : 'off';
}

export const continuationLabels: Record<ContinuationDisplay, string> = {
  off: '自動再生 OFF',
  repeat: 'リピート',
  random: 'ランダム',
  sequential: '順番',
};

// Card images of tag and folder tiles. The cache stamp in their address changes once per answer of
// the core, not per drawing: views are drawn again on every progress event, and a stamp taken at
// drawing time would fetch every tile's image again each time.

import { useMemo } from 'react';
import { mediaUrl, withCacheStamp } from '../../lib/media-url';
import type { Video } from '../../lib/records';

/** The tile's image: its own card image, else the thumbnail of its first item; null for none. */
export function cardImageSource(cardImage: string | null | undefined, items: readonly Video[] | undefined) {
  return cardImage || items?.[0]?.thumbnailUrl || null;
}

/** Addresses that are already URLs or page-made stay unchanged; files get the media URL and the stamp. */
export function cardImageUrl(source: string, stamp: number): string {
  if (source.startsWith('http') || source.startsWith('#')) return source;
  return withCacheStamp(mediaUrl(source), stamp);
}

/** A stamp renewed when the core's answer (a new list or map from the loader) or `refreshKey` changes. */
export function useAnswerStamp(answer: unknown, refreshKey: number): number {
  return useMemo(() => Date.now(), [answer, refreshKey]);
}

// Local files reach <img>/<video> through the shell's loopback media server; the shell injects its
// base URL ("http://127.0.0.1:PORT/TOKEN/") before the page's scripts run.

interface MediaGlobals {
  __reelkeepMediaBase?: string;
}

export function mediaBase(): string {
  return (globalThis as MediaGlobals).__reelkeepMediaBase ?? '';
}

/** URL of a local file; values that already are URLs ("http…") or page-made ("#…") stay as they are. */
export function mediaUrl(path: string, base: string = mediaBase()): string {
  if (path.startsWith('http') || path.startsWith('#')) return path;
  return base + encodeURIComponent(path);
}

/**
 * URL the players load an item from, or null when the stored value is a web address outside the
 * app's own media server: an imported library must never make the app fetch from the network, so
 * such an item counts as a missing file.
 */
export function playableMediaUrl(path: string, base: string = mediaBase()): string | null {
  if (path.startsWith('http')) return base !== '' && path.startsWith(base) ? path : null;
  return mediaUrl(path, base);
}

/** Appends "t=<stamp>" so that a changed thumbnail is fetched again instead of taken from the cache. */
export function withCacheStamp(url: string, stamp: number): string {
  return `${url}${url.includes('?') ? '&' : '?'}t=${stamp}`;
}

/** A media fragment that makes playback start at the given second. */
export function atMediaTime(url: string, seconds: number): string {
  return `${url}#t=${seconds}`;
}

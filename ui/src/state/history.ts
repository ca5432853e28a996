// The page keeps its path at "/" and records its view (and an open item) in the history state.

/** The three views the main area shows while no item is open. */
export type View = 'videos' | 'categories' | 'folders';

export interface HistoryEntry {
  view?: View;
  videoId?: string;
  playlistId?: string;
}

export function currentEntry(): HistoryEntry {
  const state: unknown = window.history.state;
  return state !== null && typeof state === 'object' ? (state as HistoryEntry) : {};
}

export function replaceView(view: View, playlistId?: string | null): void {
  const entry: HistoryEntry = playlistId ? { view, playlistId } : { view };
  window.history.replaceState(entry, '', '/');
}

export function pushView(view: View): void {
  window.history.pushState({ view }, '', '/');
}

export function pushOpenItem(view: View, videoId: string, playlistId: string | null): void {
  const entry: HistoryEntry = playlistId ? { view, videoId, playlistId } : { view, videoId };
  window.history.pushState(entry, '', `#video-${videoId}`);
}

export function isView(value: unknown): value is View {
  return value === 'videos' || value === 'categories' || value === 'folders';
}

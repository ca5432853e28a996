// The audio bar's rules that need no element: its keys, its text lines and what an edit changes.

import type { KeyboardEvent as ReactKeyboardEvent } from 'react';
import type { Video } from '../lib/records';
import { isFieldTarget } from './controls';

export type AudioKeyAction = 'togglePlay' | 'back10' | 'forward10' | 'mute';

/** Unlike the video player's, these keys are compared in lower case: Shift and Caps Lock do not matter. */
const audioKeys: Record<string, AudioKeyAction> = {
  ' ': 'togglePlay',
  k: 'togglePlay',
  j: 'back10',
  l: 'forward10',
  m: 'mute',
};

export function audioKeyAction(key: string): AudioKeyAction | undefined {
  const lower = key.toLowerCase();
  return Object.hasOwn(audioKeys, lower) ? audioKeys[lower] : undefined;
}

/** Keys typed into a field, a text area or an editable element belong to it, not to the bar. */
export function isEditingTarget(target: EventTarget | null): boolean {
  return isFieldTarget(target) || (target instanceof HTMLElement && target.isContentEditable);
}

/** The artist and the album that are not empty, joined by " • "; "—" when both are. */
export function artistAlbumLine(artist: string | null, album: string | null): string {
  const parts = [artist ?? '', album ?? ''].filter((part) => part !== '');
  return parts.length > 0 ? parts.join(' • ') : '—';
}

export interface MetadataChange {
  artist: string | null;
  album: string | null;
}

/** Trimmed artist and album (none for empty) when either differs from the stored one; else null. */
export function metadataChange(
  track: Pick<Video, 'artist' | 'album'>,
  artist: string,
  album: string,
): MetadataChange | null {
  const next = { artist: artist.trim(), album: album.trim() };
  if (next.artist === (track.artist ?? '') && next.album === (track.album ?? '')) return null;
  return { artist: next.artist || null, album: next.album || null };
}

/** The seek bar's end: the loaded duration, else the stored one, else 1. */
export function seekBarEnd(loaded: number, stored: number): number {
  if (loaded > 0) return loaded;
  return stored > 0 ? stored : 1;
}

/** Enter saves and Escape cancels an inline editor's field. */
export function editorKeys(save: () => void, cancel: () => void) {
  return (event: ReactKeyboardEvent) => {
    if (event.key === 'Enter') save();
    else if (event.key === 'Escape') cancel();
  };
}

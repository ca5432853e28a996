import { textAfterLastDot } from './path-names';

/** Seconds as "m:ss", or "h:mm:ss" from one hour on. Unknown or negative durations show as 0:00. */
export function formatTime(seconds: number): string {
  const total = Number.isFinite(seconds) && seconds > 0 ? seconds : 0;
  const h = Math.floor(total / 3600);
  const m = Math.floor((total % 3600) / 60);
  const s = Math.floor(total % 60);
  const ss = String(s).padStart(2, '0');
  return h > 0 ? `${h}:${String(m).padStart(2, '0')}:${ss}` : `${m}:${ss}`;
}

/** Whole seconds as "m:ss" with the minutes running on past an hour (3725 → 62:05). */
export function formatMinutesAndSeconds(seconds: number): string {
  return `${Math.floor(seconds / 60)}:${String(seconds % 60).padStart(2, '0')}`;
}

/** The file type the list and the information panel show: the text after the path's last dot, upper-cased. */
export function formatExtension(path: string): string {
  return textAfterLastDot(path).toUpperCase();
}

/** Upper-cases the first character (a whole code point), leaving the rest as stored. */
export function capitalizeFirst(text: string): string {
  const first = text.codePointAt(0);
  if (first === undefined) return text;
  const width = first > 0xffff ? 2 : 1;
  return text.slice(0, width).toUpperCase() + text.slice(width);
}

export const playbackRates: readonly number[] = [1, 1.5, 2, 4, 0.5];

/** The rate after the given one in the cycle; a rate outside the cycle starts it again at 1. */
export function nextPlaybackRate(rate: number): number {
  const at = playbackRates.indexOf(rate);
  if (at < 0) return 1;
  return playbackRates[(at + 1) % playbackRates.length] ?? 1;
}

export function formatPlaybackRate(rate: number): string {
  return `${rate}x`;
}

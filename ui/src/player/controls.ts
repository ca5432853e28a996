// The player's keyboard map and the arithmetic of its seek bar and volume.

export type PlayerKeyAction =
  | 'togglePlay'
  | 'frameBack'
  | 'frameForward'
  | 'back10'
  | 'forward10'
  | 'volumeUp'
  | 'volumeDown'
  | 'mute'
  | 'fullscreen'
  | 'theater'
  | 'bookmark';

interface KeyBinding {
  action: PlayerKeyAction;
  /** Whether the key's own default action (scrolling, pressing a focused button) is stopped. */
  prevent: boolean;
}

// Keys are compared as typed: the letters work in lower case only.
const keyMap: Record<string, KeyBinding> = {
  ' ': { action: 'togglePlay', prevent: true },
  k: { action: 'togglePlay', prevent: true },
  ArrowLeft: { action: 'frameBack', prevent: true },
  ',': { action: 'frameBack', prevent: true },
  ArrowRight: { action: 'frameForward', prevent: true },
  '.': { action: 'frameForward', prevent: true },
  j: { action: 'back10', prevent: false },
  l: { action: 'forward10', prevent: false },
  ArrowUp: { action: 'volumeUp', prevent: true },
  ArrowDown: { action: 'volumeDown', prevent: true },
  m: { action: 'mute', prevent: false },
  f: { action: 'fullscreen', prevent: false },
  t: { action: 'theater', prevent: false },
  b: { action: 'bookmark', prevent: false },
};

export function playerKeyBinding(key: string): KeyBinding | undefined {
  return Object.hasOwn(keyMap, key) ? keyMap[key] : undefined;
}

/** Keys typed into a field (any input element, the volume slider included) or a text area are the field's. */
export function isFieldTarget(target: EventTarget | null): boolean {
  return target instanceof HTMLInputElement || target instanceof HTMLTextAreaElement;
}

export const frameStep = 1 / 30;
export const jumpStep = 10;
export const volumeStep = 0.05;

export const clamp = (value: number, low: number, high: number) => Math.min(high, Math.max(low, value));

/** Volume values move in steps of 0.05; the sum is rounded so that steps land on the slider's marks. */
export function steppedVolume(value: number, direction: 1 | -1): number {
  return clamp(Math.round((value + direction * volumeStep) * 100) / 100, 0, 1);
}

/** The element's volume for a slider value: the square, so the slider feels even to the ear. */
export const elementVolume = (value: number) => value * value;

/** The time under a pointer at `x` on a bar from `left` of `width` pixels. */
export function timeAtPointer(x: number, left: number, width: number, duration: number): number {
  return clamp((x - left) / width, 0, 1) * duration;
}

const tipHalfWidth = 80;
const unmeasuredBarWidth = 800;

/** The preview tip's centre: on the pointer, but never closer than 80 px to an end of the bar. */
export function previewTipX(x: number, barWidth: number): number {
  const width = barWidth > 0 ? barWidth : unmeasuredBarWidth;
  return clamp(x, tipHalfWidth, width - tipHalfWidth);
}

// The page's settings live in browser storage as text under "rkp_" keys. Each key carries its own
// rule for turning an absent or unexpected stored value into a usable one. The page reads and
// changes them only through `currentSetting` and `storeSetting` (in React, `useSetting`), so that
// every reader sees the one value.

export type MediaType = 'video' | 'audio';
export type ThumbnailSize = 'small' | 'medium' | 'large' | 'xlarge' | 'detail';
export type AutoPlayMode = 'repeat' | 'sequential' | 'random';
export type ThumbnailQuality = 'low' | 'mid' | 'high';

interface StorageKey<T> {
  key: string;
  storage: 'local' | 'session';
  read: (stored: string | null) => T;
  /** Paths are removed rather than stored blank. */
  removeWhenBlank?: boolean;
  /** What was read is written back as soon as a reader starts, so that the key holds a valid value from then on. */
  writtenBack?: boolean;
}

const oneOf =
  <T extends string>(values: readonly T[], fallback: T) =>
  (stored: string | null): T =>
    values.includes(stored as T) ? (stored as T) : fallback;

const onUnlessFalse = (stored: string | null): boolean => stored !== 'false';

const numberOr = (stored: string | null): number | undefined => {
  if (stored === null || stored.trim() === '') return undefined;
  const value = Number(stored);
  return Number.isFinite(value) ? value : undefined;
};

const clampedVolume = (fallback: number) => (stored: string | null) => {
  const value = numberOr(stored);
  return value === undefined ? fallback : Math.min(1, Math.max(0, value));
};

export const storageKeys = {
  mediaTypeView: {
    key: 'rkp_mediaTypeView',
    storage: 'local',
    read: (stored): MediaType => (stored === 'audio' ? 'audio' : 'video'),
    writtenBack: true,
  },
  // A stored theme is applied as it stands, even an unknown one (the stylesheet then shows dark).
  theme: { key: 'rkp_theme', storage: 'local', read: (stored) => stored ?? 'dark', writtenBack: true },
  thumbnailSize: {
    key: 'rkp_thumbnailSize',
    storage: 'local',
    read: oneOf<ThumbnailSize>(['small', 'medium', 'large', 'xlarge', 'detail'], 'medium'),
    writtenBack: true,
  },
  showHoverPreview: { key: 'rkp_showHoverPreview', storage: 'local', read: onUnlessFalse },
  autoPlayNext: { key: 'rkp_autoPlayNext', storage: 'local', read: onUnlessFalse },
  autoPlayMode: {
    key: 'rkp_autoPlayMode',
    storage: 'local',
    read: oneOf<AutoPlayMode>(['repeat', 'sequential', 'random'], 'sequential'),
    writtenBack: true,
  },
  playbackRate: {
    key: 'rkp_playbackRate',
    storage: 'local',
    read: (stored) => {
      const rate = numberOr(stored);
      return rate !== undefined && rate > 0 ? rate : 1;
    },
  },
  volume: { key: 'rkp_volume', storage: 'local', read: clampedVolume(0.5) },
  // Clamped into 0..1 where it was not, when the audio bar opens.
  audioVolume: { key: 'rkp_audioVolume', storage: 'local', read: clampedVolume(0.8), writtenBack: true },
  useQuadThumbnail: { key: 'rkp_useQuadThumbnail', storage: 'local', read: onUnlessFalse },
  thumbnailQuality: {
    key: 'rkp_thumbnailQuality',
    storage: 'local',
    read: oneOf<ThumbnailQuality>(['low', 'mid', 'high'], 'mid'),
  },
  ffmpegPath: { key: 'rkp_ffmpegPath', storage: 'local', read: (s) => s ?? '', removeWhenBlank: true },
  externalPlayerPath: {
    key: 'rkp_externalPlayerPath',
    storage: 'local',
    read: (s) => s ?? '',
    removeWhenBlank: true,
  },
  ffmpegValid: { key: 'rkp_ffmpegValid', storage: 'session', read: (s) => s === '1' },
  // The two category keys hold JSON lists of names (writeNameList); they are parsed where the order is merged.
  categoryOrder: { key: 'rkp_category_order', storage: 'local', read: (s) => s },
  collapsedCategories: { key: 'rkp_collapsed_categories', storage: 'local', read: (s) => s },
  lastExportAt: { key: 'rkp_last_export_at', storage: 'local', read: (s) => s },
} satisfies Record<string, StorageKey<unknown>>;

export type SettingName = keyof typeof storageKeys;
export type SettingValue<N extends SettingName> = ReturnType<(typeof storageKeys)[N]['read']>;

function storageFor(kind: 'local' | 'session'): Storage {
  return kind === 'session' ? sessionStorage : localStorage;
}

export function readSetting<N extends SettingName>(
  name: N,
  storage: Storage = storageFor(storageKeys[name].storage),
): SettingValue<N> {
  const entry: StorageKey<unknown> = storageKeys[name];
  return entry.read(storage.getItem(entry.key)) as SettingValue<N>;
}

export function writeSetting(
  name: SettingName,
  value: string,
  storage: Storage = storageFor(storageKeys[name].storage),
): void {
  const entry: StorageKey<unknown> = storageKeys[name];
  if (entry.removeWhenBlank && value.trim() === '') storage.removeItem(entry.key);
  else storage.setItem(entry.key, value);
}

export function removeSetting(name: SettingName, storage: Storage = storageFor(storageKeys[name].storage)): void {
  storage.removeItem(storageKeys[name].key);
}

function storedText(name: SettingName): string | null {
  const entry = storageKeys[name];
  return storageFor(entry.storage).getItem(entry.key);
}

/** A value stored in this run, and what storage held right after. */
const storedInRun = new Map<SettingName, { stored: string | null; value: unknown }>();
const watchers = new Map<SettingName, Set<() => void>>();

/**
 * The setting as the page uses it: what storage holds, read by the key's rule. A value stored in this
 * run that storage does not give back (a path set blank is removed; a full storage refuses the write)
 * stands for the rest of the run, as long as storage keeps what it held then.
 */
export function currentSetting<N extends SettingName>(name: N): SettingValue<N> {
  const stored = storedText(name);
  const set = storedInRun.get(name);
  return set !== undefined && set.stored === stored ? (set.value as SettingValue<N>) : readSetting(name);
}

/**
 * Changes the setting for every reader and writes it at once. A write the storage refuses is thrown
 * to the caller after the change, which then holds for this run only.
 */
export function storeSetting<N extends SettingName>(name: N, value: NonNullable<SettingValue<N>>): void {
  try {
    writeSetting(name, String(value));
  } finally {
    storedInRun.set(name, { stored: storedText(name), value });
    for (const watcher of watchers.get(name) ?? []) watcher();
  }
}

/** Where the key's entry asks for it (`writtenBack`), stores what a reader of the key has just read. */
export function writeBackSetting<N extends SettingName>(name: N): void {
  const entry: StorageKey<unknown> = storageKeys[name];
  if (entry.writtenBack) storeSetting(name, currentSetting(name) as NonNullable<SettingValue<N>>);
}

/** Calls `watcher` after every change of the setting; answers the function that stops it. */
export function watchSetting(name: SettingName, watcher: () => void): () => void {
  const named = watchers.get(name) ?? new Set();
  watchers.set(name, named);
  named.add(watcher);
  return () => named.delete(watcher);
}

/**
 * The settings dialog's four-frame switch: the setting, but off for a stored text that is neither
 * "true" nor "false" (which the thumbnail makers still take as on, until the switch is used).
 */
export function quadThumbnailSwitch(on: boolean): boolean {
  const stored = storedText('useQuadThumbnail');
  return on && (stored === null || stored === 'true' || stored === 'false');
}

/** The category keys hold JSON lists of names. */
export function writeNameList(name: 'categoryOrder' | 'collapsedCategories', names: Iterable<string>): void {
  storeSetting(name, JSON.stringify([...names]));
}

/** The trimmed ffmpeg path to hand to the core, or undefined while it has not validated in this run. */
export function usableFfmpegPath(): string | undefined {
  const path = currentSetting('ffmpegPath').trim();
  return currentSetting('ffmpegValid') && path !== '' ? path : undefined;
}

/** What a thumbnail run reads at its start. */
export interface ThumbnailSettings {
  /** The trimmed ffmpeg path while it validates; undefined otherwise. */
  ffmpegPath: string | undefined;
  thumbnailQuality: ThumbnailQuality;
  useQuadThumbnail: boolean;
}

export function currentThumbnailSettings(): ThumbnailSettings {
  return {
    ffmpegPath: usableFfmpegPath(),
    thumbnailQuality: currentSetting('thumbnailQuality'),
    useQuadThumbnail: currentSetting('useQuadThumbnail'),
  };
}

// Scene bookmarks: one JSON list per item in local storage, under the prefix and the item's id.
const bookmarkKeyPrefix = 'rkp_bookmarks_';

export function bookmarkKey(videoId: string): string {
  return bookmarkKeyPrefix + videoId;
}

/** A stored list's entries; an absent entry, text that is not JSON and JSON that is no list read as empty. */
function storedList(text: string | null): unknown[] {
  if (text === null) return [];
  try {
    const parsed: unknown = JSON.parse(text);
    return Array.isArray(parsed) ? parsed : [];
  } catch {
    return [];
  }
}

export function readBookmarkList(videoId: string, storage: Storage = localStorage): unknown[] {
  return storedList(storage.getItem(bookmarkKey(videoId)));
}

/**
 * Writes the item's list (an empty list as "[]"). Throws what the storage throws, typically its
 * quota error: the caller shows the failure and keeps the list it had.
 */
export function writeBookmarkList(videoId: string, list: readonly unknown[], storage: Storage = localStorage): void {
  storage.setItem(bookmarkKey(videoId), JSON.stringify(list));
}

function storedKeys(storage: Storage): string[] {
  const keys: string[] = [];
  for (let at = 0; at < storage.length; at++) {
    const key = storage.key(at);
    if (key !== null) keys.push(key);
  }
  return keys;
}

/** Every item's list in the storage's key order, also those of items no longer in the library. */
export function allBookmarkLists(storage: Storage = localStorage): { videoId: string; list: unknown[] }[] {
  return storedKeys(storage)
    .filter((key) => key.startsWith(bookmarkKeyPrefix))
    .map((key) => ({ videoId: key.slice(bookmarkKeyPrefix.length), list: storedList(storage.getItem(key)) }));
}

/** Removes every item's list, walking from the last key so that no removal skips one. */
export function removeAllBookmarks(storage: Storage = localStorage): void {
  for (let at = storage.length - 1; at >= 0; at--) {
    const key = storage.key(at);
    if (key?.startsWith(bookmarkKeyPrefix)) storage.removeItem(key);
  }
}

export interface ThumbnailPreset {
  width: number;
  height: number;
  quadWidth: number;
  quadHeight: number;
  canvasQuality: number;
}

// Same sizes as the core's thumbnail presets, so page-made and core-made thumbnails match; the page's
// and the core's tests read both from thumbnail-presets.cases.json.
const presets: Record<ThumbnailQuality, ThumbnailPreset> = {
  low: { width: 320, height: 180, quadWidth: 160, quadHeight: 90, canvasQuality: 0.85 },
  mid: { width: 480, height: 272, quadWidth: 240, quadHeight: 136, canvasQuality: 0.7 },
  high: { width: 640, height: 360, quadWidth: 320, quadHeight: 180, canvasQuality: 0.7 },
};

export function thumbnailPreset(quality: string | null | undefined): ThumbnailPreset {
  return presets[storageKeys.thumbnailQuality.read(quality ?? null)];
}

export function currentThumbnailPreset(): ThumbnailPreset {
  return presets[currentSetting('thumbnailQuality')];
}

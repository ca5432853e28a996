import { readFileSync } from 'node:fs';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import {
  bookmarkKey,
  currentSetting,
  currentThumbnailPreset,
  readSetting,
  storageKeys,
  storeSetting,
  thumbnailPreset,
  usableFfmpegPath,
  watchSetting,
  writeSetting,
  type SettingName,
} from './settings';

class MemoryStorage implements Storage {
  private items = new Map<string, string>();
  get length() {
    return this.items.size;
  }
  clear() {
    this.items.clear();
  }
  getItem(key: string) {
    return this.items.get(key) ?? null;
  }
  key(index: number) {
    return [...this.items.keys()][index] ?? null;
  }
  removeItem(key: string) {
    this.items.delete(key);
  }
  setItem(key: string, value: string) {
    this.items.set(key, value);
  }
}

const storedAs = (name: SettingName, stored: string | null) => {
  const storage = new MemoryStorage();
  if (stored !== null) storage.setItem(storageKeys[name].key, stored);
  return readSetting(name, storage);
};

beforeEach(() => {
  vi.unstubAllGlobals();
  vi.stubGlobal('localStorage', new MemoryStorage());
  vi.stubGlobal('sessionStorage', new MemoryStorage());
});

describe('storageKeys', () => {
  it('uses rkp_ keys throughout', () => {
    for (const { key } of Object.values(storageKeys)) expect(key).toMatch(/^rkp_/);
  });

  it.each<[SettingName, string | null, unknown]>([
    ['mediaTypeView', null, 'video'],
    ['mediaTypeView', 'audio', 'audio'],
    ['mediaTypeView', 'Audio', 'video'],
    ['theme', null, 'dark'],
    ['theme', 'light', 'light'],
    ['theme', 'sepia', 'sepia'],
    ['thumbnailSize', null, 'medium'],
    ['thumbnailSize', 'detail', 'detail'],
    ['thumbnailSize', 'huge', 'medium'],
    ['showHoverPreview', null, true],
    ['showHoverPreview', 'false', false],
    ['showHoverPreview', 'no', true],
    ['autoPlayNext', 'false', false],
    ['autoPlayMode', 'random', 'random'],
    ['autoPlayMode', 'shuffle', 'sequential'],
    ['playbackRate', null, 1],
    ['playbackRate', '1.5', 1.5],
    ['playbackRate', '0', 1],
    ['playbackRate', '-2', 1],
    ['playbackRate', 'fast', 1],
    ['volume', null, 0.5],
    ['volume', '0.25', 0.25],
    ['volume', '0', 0],
    ['audioVolume', null, 0.8],
    ['audioVolume', 'loud', 0.8],
    ['audioVolume', '1.7', 1],
    ['audioVolume', '-1', 0],
    ['useQuadThumbnail', null, true],
    ['useQuadThumbnail', 'false', false],
    ['thumbnailQuality', 'HIGH', 'mid'],
    ['thumbnailQuality', 'low', 'low'],
    ['ffmpegPath', null, ''],
    ['ffmpegValid', '1', true],
    ['ffmpegValid', 'true', false],
  ])('%s stored as %j reads %j', (name, stored, value) => {
    expect(storedAs(name, stored)).toEqual(value);
  });

  it('removes a tool path that is set blank instead of storing it', () => {
    const storage = new MemoryStorage();
    writeSetting('ffmpegPath', '/usr/bin/ffmpeg', storage);
    expect(storage.getItem('rkp_ffmpegPath')).toBe('/usr/bin/ffmpeg');
    writeSetting('ffmpegPath', '  ', storage);
    expect(storage.getItem('rkp_ffmpegPath')).toBeNull();
    writeSetting('theme', '', storage);
    expect(storage.getItem('rkp_theme')).toBe('');
  });

  it('offers the ffmpeg path only once it has validated in this run', () => {
    localStorage.setItem('rkp_ffmpegPath', '/opt/ffmpeg/ffmpeg');
    expect(usableFfmpegPath()).toBeUndefined();
    sessionStorage.setItem('rkp_ffmpegValid', '1');
    expect(usableFfmpegPath()).toBe('/opt/ffmpeg/ffmpeg');
    localStorage.setItem('rkp_ffmpegPath', ' /opt/ffmpeg/ffmpeg ');
    expect(usableFfmpegPath()).toBe('/opt/ffmpeg/ffmpeg');
    localStorage.setItem('rkp_ffmpegPath', '   ');
    expect(usableFfmpegPath()).toBeUndefined();
  });

  it('keys bookmarks by item id', () => {
    expect(bookmarkKey('0b5e')).toBe('rkp_bookmarks_0b5e');
  });
});

/** The presets' sizes, shared with the core (its thumbnail test reads the same table). */
const presetCases = JSON.parse(readFileSync(new URL('./thumbnail-presets.cases.json', import.meta.url), 'utf8')) as {
  quality: string;
  width: number;
  height: number;
  quadWidth: number;
  quadHeight: number;
  webpQuality: number;
}[];

describe('thumbnail presets', () => {
  it.each(presetCases)('$quality is the core preset', ({ quality, webpQuality, ...sizes }) => {
    expect(thumbnailPreset(quality)).toEqual({ ...sizes, canvasQuality: webpQuality / 100 });
  });

  it.each([
    ['ultra', { width: 480, height: 272, quadWidth: 240, quadHeight: 136, canvasQuality: 0.7 }],
    [undefined, { width: 480, height: 272, quadWidth: 240, quadHeight: 136, canvasQuality: 0.7 }],
  ])('%s', (quality, preset) => {
    expect(thumbnailPreset(quality)).toEqual(preset);
  });

  it('follows the stored quality', () => {
    localStorage.setItem('rkp_thumbnailQuality', 'high');
    expect(currentThumbnailPreset().width).toBe(640);
  });
});

describe("the page's copy of a setting", () => {
  it('tells its watchers of every change and stores it at once', () => {
    const seen: string[] = [];
    const stop = watchSetting('theme', () => seen.push(currentSetting('theme')));
    storeSetting('theme', 'light');
    stop();
    storeSetting('theme', 'dark');
    expect([seen, localStorage.getItem('rkp_theme')]).toEqual([['light'], 'dark']);
  });

  it('keeps a value that storage does not give back, until storage holds something else', () => {
    storeSetting('externalPlayerPath', '  ');
    expect([localStorage.getItem('rkp_externalPlayerPath'), currentSetting('externalPlayerPath')]).toEqual([
      null,
      '  ',
    ]);
    localStorage.setItem('rkp_externalPlayerPath', '/usr/bin/player');
    expect(currentSetting('externalPlayerPath')).toBe('/usr/bin/player');
  });

  it('keeps a change that full storage refuses for the run, and throws the refusal after it', () => {
    localStorage.setItem('rkp_playbackRate', '1.5');
    const watcher = vi.fn();
    watchSetting('playbackRate', watcher);
    vi.spyOn(localStorage, 'setItem').mockImplementation(() => {
      throw new DOMException('quota exceeded', 'QuotaExceededError');
    });
    expect(() => storeSetting('playbackRate', 2)).toThrow('quota exceeded');
    expect([
      localStorage.getItem('rkp_playbackRate'),
      currentSetting('playbackRate'),
      watcher.mock.calls.length,
    ]).toEqual(['1.5', 2, 1]);
  });
});

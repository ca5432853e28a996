import { describe, expect, it } from 'vitest';
import {
  capitalizeFirst,
  formatExtension,
  formatMinutesAndSeconds,
  formatPlaybackRate,
  formatTime,
  nextPlaybackRate,
} from './format';

describe('formatTime', () => {
  it.each([
    [0, '0:00'],
    [59, '0:59'],
    [59.9, '0:59'],
    [61, '1:01'],
    [3599, '59:59'],
    [3600, '1:00:00'],
    [3661, '1:01:01'],
    [36000 + 5, '10:00:05'],
    [Number.NaN, '0:00'],
    [-5, '0:00'],
    [Number.POSITIVE_INFINITY, '0:00'],
  ])('%s s gives %s', (seconds, text) => {
    expect(formatTime(seconds)).toBe(text);
  });
});

describe('formatMinutesAndSeconds', () => {
  it.each([
    [0, '0:00'],
    [125, '2:05'],
    [3725, '62:05'],
  ])('%s s gives %s', (seconds, text) => {
    expect(formatMinutesAndSeconds(seconds)).toBe(text);
  });
});

describe('formatExtension', () => {
  it.each([
    ['/media/a.b/clip.final.mkv', 'MKV'],
    ['/media/a.b/clip', 'B/CLIP'],
    ['/media/clip.final.mp4', 'MP4'],
    ['/media/song.Flac', 'FLAC'],
    ['/media/clip', ''],
  ])('the file type of %s is %j', (path, type) => {
    expect(formatExtension(path)).toBe(type);
  });
});

describe('playback rates', () => {
  it.each([
    [1, 1.5],
    [1.5, 2],
    [2, 4],
    [4, 0.5],
    [0.5, 1],
    [3, 1],
  ])('after %s comes %s', (rate, next) => {
    expect(nextPlaybackRate(rate)).toBe(next);
  });

  it('shows a rate with an x', () => {
    expect(formatPlaybackRate(1.5)).toBe('1.5x');
  });
});

describe('capitalizeFirst', () => {
  it.each([
    ['genre', 'Genre'],
    ['mIXed', 'MIXed'],
    ['', ''],
    ['ärger', 'Ärger'],
    ['𐐨x', '𐐀x'],
    ['音楽', '音楽'],
  ])('%j gives %j', (text, shown) => {
    expect(capitalizeFirst(text)).toBe(shown);
  });
});

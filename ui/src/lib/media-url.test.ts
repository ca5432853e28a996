import { afterEach, describe, expect, it } from 'vitest';
import { atMediaTime, mediaUrl, playableMediaUrl, withCacheStamp } from './media-url';

const base = 'http://127.0.0.1:41234/0123456789abcdef0123456789abcdef/';

afterEach(() => {
  delete (globalThis as { __reelkeepMediaBase?: string }).__reelkeepMediaBase;
});

describe('mediaUrl', () => {
  it.each([
    ['/home/ann/Videos/a b.mp4', `${base}%2Fhome%2Fann%2FVideos%2Fa%20b.mp4`],
    ['/m/x?y#z&100%.mkv', `${base}%2Fm%2Fx%3Fy%23z%26100%25.mkv`],
    ["/m/(it's)!~*_-.mp3", `${base}%2Fm%2F(it's)!~*_-.mp3`],
    ['/m/音楽/ä.flac', `${base}%2Fm%2F%E9%9F%B3%E6%A5%BD%2F%C3%A4.flac`],
    ['/m/back\\slash.mp4', `${base}%2Fm%2Fback%5Cslash.mp4`],
    ['http://example.invalid/a.webp', 'http://example.invalid/a.webp'],
    ['#placeholder', '#placeholder'],
  ])('%s', (path, url) => {
    expect(mediaUrl(path, base)).toBe(url);
  });

  it('builds on the base the shell injected', () => {
    (globalThis as { __reelkeepMediaBase?: string }).__reelkeepMediaBase = base;
    expect(mediaUrl('/a.mp4')).toBe(`${base}%2Fa.mp4`);
  });
});

describe('playableMediaUrl', () => {
  it.each([
    ['/m/a.mp4', `${base}%2Fm%2Fa.mp4`],
    [`${base}%2Fm%2Fa.mp4`, `${base}%2Fm%2Fa.mp4`],
    ['http://example.invalid/a.mp4', null],
    ['https://example.invalid/a.mp4', null],
    ['http://127.0.0.1:41234/ffffffffffffffffffffffffffffffff/%2Fa.mp4', null],
  ])('%s', (path, url) => {
    expect(playableMediaUrl(path, base)).toBe(url);
  });

  it('plays no web address while the shell has given no base', () => {
    expect(playableMediaUrl('http://example.invalid/a.mp4', '')).toBeNull();
  });
});

describe('cache stamps and media fragments', () => {
  it.each([
    [`${base}%2Fa.webp`, `${base}%2Fa.webp?t=1700000000000`],
    ['http://h/a.webp?size=2', 'http://h/a.webp?size=2&t=1700000000000'],
  ])('%s', (url, stamped) => {
    expect(withCacheStamp(url, 1700000000000)).toBe(stamped);
  });

  it('starts playback at a given second', () => {
    expect(atMediaTime(`${base}%2Fa.mp4`, 12.3)).toBe(`${base}%2Fa.mp4#t=12.3`);
  });
});

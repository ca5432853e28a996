import { describe, expect, it } from 'vitest';
import { video } from '../lib/library-fixture.test-util';
import { codecVariants, fileTypeOf, mediaErrorLines, needsFileCheck } from './media-failure';

describe('media errors', () => {
  it.each([
    [undefined, false],
    [1, false],
    [2, false],
    [3, true],
    [4, true],
  ])('code %s asks for the file check: %s', (code, check) => {
    expect(needsFileCheck(code)).toBe(check);
  });

  it('reports a failed load in eight aligned lines', () => {
    const item = video({ id: 'a', videoUrl: '/m/a.mp4' });
    expect(
      mediaErrorLines(item, {
        code: 4,
        message: '',
        networkState: 3,
        readyState: 0,
        currentSrc: 'http://h/t/%2Fm%2Fa.mp4',
      }),
    ).toBe(
      [
        '[VideoPlayer] load error',
        '  errorCode    : 4 (SRC_NOT_SUPPORTED)',
        '  errorMessage : (none)',
        '  networkState : 3',
        '  readyState   : 0',
        '  mediaType    : video',
        '  videoUrl(db) : /m/a.mp4',
        '  currentSrc   : http://h/t/%2Fm%2Fa.mp4',
      ].join('\n'),
    );
  });
});

describe('codec screen variants', () => {
  it.each([
    ['/m/a.WMV', null, 'windowsMedia'],
    ['/m/a.wma', 'wmav2', 'windowsMedia'],
    ['/m/a.m4a', null, 'aac'],
    ['/m/a.mkv', 'hevc', 'hevc'],
    ['/m/a.mp4', 'h265', 'hevc'],
    ['/m/a.mkv', null, 'other'],
    ['/m/a.avi', 'mpeg4', 'other'],
    ['/m/a.wmv', 'hevc', 'windowsMedia hevc'],
  ])('%s with codec %s: %s', (path, codec, flags) => {
    const variants = codecVariants(path, codec);
    expect(
      Object.entries(variants)
        .filter(([, on]) => on)
        .map(([name]) => name)
        .join(' '),
    ).toBe(flags);
  });

  it.each([
    ['/m/a.tar.GZ', 'gz'],
    ['/m/noext', ''],
    ['/m.d/noext', 'd/noext'],
  ])('file type of %s is %s', (path, type) => {
    expect(fileTypeOf(path)).toBe(type);
  });
});

import { readFileSync } from 'node:fs';
import { describe, expect, it } from 'vitest';
import { codecDisplayName } from './codec-names';
import { audioExtensions, mediaKindForPath, videoExtensions } from './media-kinds';

/** The core's extension table, read from its header, so that the two lists cannot drift apart. */
function coreExtensions(name: string): string[] {
  const header = readFileSync(new URL('../../../src/scanner/media_kinds.hpp', import.meta.url), 'utf8');
  const body = new RegExp(`${name} = \\{([^}]*)\\}`).exec(header)?.[1] ?? '';
  return [...body.matchAll(/"([^"]*)"/g)].map((match) => match[1] ?? '');
}

describe('media kinds', () => {
  it('lists the core table entry for entry', () => {
    expect(videoExtensions).toEqual(coreExtensions('kVideoExtensions'));
    expect(audioExtensions).toEqual(coreExtensions('kAudioExtensions'));
  });

  it.each([
    ['/m/clip.mp4', 'video'],
    ['/m/CLIP.MKV', 'video'],
    ['/m/song.Flac', 'audio'],
    ['/m/.mp4', 'video'],
    ['/m/Movies.mp4/readme', undefined],
    ['/m/notes.txt', undefined],
    ['mp3', 'audio'],
  ])('%s is %s', (path, kind) => {
    expect(mediaKindForPath(path)).toBe(kind);
  });

  it.each([
    ['hevc', 'HEVC (H.265)'],
    ['HEVC', 'HEVC (H.265)'],
    ['flv1', 'Sorenson Spark (FLV)'],
    ['xyz9', 'XYZ9'],
    ['constructor', 'CONSTRUCTOR'],
    ['', ''],
  ])('names codec %s as %s', (codec, label) => {
    expect(codecDisplayName(codec)).toBe(label);
  });
});

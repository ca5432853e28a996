import { describe, expect, it } from 'vitest';
import {
  extensionOf,
  lastFolderName,
  lastNonEmptyPiece,
  lastPiece,
  lastPieceAtEitherSlash,
  withoutExtension,
} from './path-names';

describe('last pieces of a path', () => {
  it.each([
    ['/home/ann/Videos', 'Videos'],
    ['/', '/'],
    ['/home/ann/', '/home/ann/'],
    ['/media/back\\slash', 'back\\slash'],
    ['', ''],
  ])('lastPiece of %s is %s', (path, piece) => {
    expect(lastPiece(path)).toBe(piece);
  });

  it.each([
    ['/media/clips', 'clips'],
    ['/media/clips///', 'clips'],
    ['/media/back\\slash', 'back\\slash'],
    ['/', '/'],
    ['//', '//'],
    ['', ''],
  ])('lastNonEmptyPiece of %s is %s', (path, piece) => {
    expect(lastNonEmptyPiece(path)).toBe(piece);
  });

  it.each([
    ['/media/clips', 'clips'],
    ['/media/clips\\', 'clips'],
    ['C:\\Users\\Movies\\', 'Movies'],
    ['/', ''],
    ['', ''],
  ])('lastFolderName of %s is %j', (path, piece) => {
    expect(lastFolderName(path)).toBe(piece);
  });

  it.each([
    ['/m/a/clip.mp4', 'clip.mp4'],
    ['C:\\v\\notes.txt', 'notes.txt'],
    ['/m/back\\slash.mp4', 'slash.mp4'],
    ['/m/folder/', '/m/folder/'],
    ['clip.mp4', 'clip.mp4'],
  ])('lastPieceAtEitherSlash of %s is %s', (path, piece) => {
    expect(lastPieceAtEitherSlash(path)).toBe(piece);
  });
});

// textAfterLastDot's table is the codec screen's (fileTypeOf in player/media-failure.test.ts).
describe('extensions', () => {
  it.each([
    ['/media/clip.final.mp4', 'mp4'],
    ['/media/song.Flac', 'Flac'],
    ['/media/v1.2/clip', ''],
    ['/m/.mp4', 'mp4'],
    ['mp3', ''],
  ])('extensionOf %s is %j', (path, extension) => {
    expect(extensionOf(path)).toBe(extension);
  });

  it.each([
    ['clip.final.mp4', 'clip.final'],
    ['clip', 'clip'],
    ['.hidden', ''],
  ])('%s without its extension is %j', (name, bare) => {
    expect(withoutExtension(name)).toBe(bare);
  });
});

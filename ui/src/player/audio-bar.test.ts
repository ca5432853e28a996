import { describe, expect, it } from 'vitest';
import { artistAlbumLine, audioKeyAction, metadataChange, seekBarEnd } from './audio-bar';

describe('audio bar rules', () => {
  it.each([
    [' ', 'togglePlay'],
    ['K', 'togglePlay'],
    ['j', 'back10'],
    ['L', 'forward10'],
    ['m', 'mute'],
    ['b', undefined],
    ['constructor', undefined],
  ])('key %j: %s', (key, action) => {
    expect(audioKeyAction(key)).toBe(action);
  });

  it.each([
    ['A', 'B', 'A • B'],
    ['A', null, 'A'],
    [null, 'B', 'B'],
    ['', null, '—'],
  ])('artist %j and album %j read %j', (artist, album, line) => {
    expect(artistAlbumLine(artist, album)).toBe(line);
  });

  it.each([
    [{ artist: 'A', album: null }, ' A ', '', null],
    [{ artist: 'A', album: null }, 'A', ' X ', { artist: 'A', album: 'X' }],
    [{ artist: 'A', album: 'X' }, '', 'X', { artist: null, album: 'X' }],
  ])('%j edited to %j and %j changes %j', (track, artist, album, change) => {
    expect(metadataChange(track, artist, album)).toEqual(change);
  });

  it.each([
    [184.2, 180, 184.2],
    [0, 180, 180],
    [0, 0, 1],
  ])('seek bar end for loaded %s and stored %s is %s', (loaded, stored, end) => {
    expect(seekBarEnd(loaded, stored)).toBe(end);
  });
});

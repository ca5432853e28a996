import { describe, expect, it } from 'vitest';
import { playerKeyBinding, previewTipX, steppedVolume, timeAtPointer } from './controls';

describe('player keys', () => {
  it.each([
    [' ', 'togglePlay', true],
    ['k', 'togglePlay', true],
    ['K', undefined, undefined],
    [',', 'frameBack', true],
    ['ArrowRight', 'frameForward', true],
    ['j', 'back10', false],
    ['ArrowDown', 'volumeDown', true],
    ['t', 'theater', false],
    ['F', undefined, undefined],
    ['b', 'bookmark', false],
    ['B', undefined, undefined],
    ['toString', undefined, undefined],
  ])('%j', (key, action, prevent) => {
    const binding = playerKeyBinding(key);
    expect([binding?.action, binding?.prevent]).toEqual([action, prevent]);
  });
});

describe('volume steps', () => {
  it.each([
    [0.98, 1, 1],
    [0.5, 1, 0.55],
    [0.55, 1, 0.6],
    [0.02, -1, 0],
    [0.3, -1, 0.25],
  ] as const)('%s by %s gives %s', (value, direction, next) => {
    expect(steppedVolume(value, direction)).toBe(next);
  });
});

describe('seek bar and menu geometry', () => {
  it.each([
    [150, 100, 200, 60, 15],
    [50, 100, 200, 60, 0],
    [400, 100, 200, 60, 60],
  ])('pointer %s on a bar at %s wide %s of %s s: %s s', (x, left, width, duration, time) => {
    expect(timeAtPointer(x, left, width, duration)).toBe(time);
  });

  it.each([
    [10, 500, 80],
    [300, 500, 300],
    [495, 500, 420],
    [790, 0, 720],
  ])('preview tip for pointer %s on a bar %s wide sits at %s', (x, width, tip) => {
    expect(previewTipX(x, width)).toBe(tip);
  });
});

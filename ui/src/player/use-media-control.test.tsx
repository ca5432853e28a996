// @vitest-environment jsdom
import { act, createElement } from 'react';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { mountTestRoot } from '../lib/test-root.test-util';
import { useMediaControl, type MediaControlOptions } from './use-media-control';

describe('useMediaControl', () => {
  let mounted: ReturnType<typeof mountTestRoot>;
  let control: ReturnType<typeof useMediaControl<HTMLAudioElement>>;
  beforeEach(() => {
    localStorage.clear();
    mounted = mountTestRoot();
  });
  afterEach(() => mounted.unmount());

  function Player({ options, withElement }: { options: MediaControlOptions; withElement: boolean }) {
    control = useMediaControl<HTMLAudioElement>(options);
    return withElement ? createElement('audio', { ref: control.attach }) : null;
  }
  const draw = (options: Partial<MediaControlOptions>, withElement = true) =>
    mounted.draw(Player, { options: { volumeSetting: 'volume', skipEnd: () => 60, ...options }, withElement });
  const element = () => mounted.container.querySelector('audio') as HTMLAudioElement;

  // The video player's options against the audio bar's.
  it.each([
    ['the slider lifts the mute', { volumeLiftsMute: true }, true, false],
    ['the slider leaves the mute', {}, true, true],
    ['mute waits for an element', { muteNeedsMedia: true }, false, false],
    ['mute without an element is kept for the next one', {}, false, true],
  ])('%s', (_, options, withElement, mutedAfter) => {
    draw(options, withElement);
    act(() => control.toggleMute());
    act(() => control.changeVolume(0.5));
    draw(options, true);
    expect([control.muted, element().muted, element().volume]).toEqual([mutedAfter, mutedAfter, 0.25]);
  });

  it.each([
    [5, -10, 0],
    [55, 10, 60],
    [20, 10, 30],
  ])('a skip from %s by %s lands at %s', (from, seconds, to) => {
    draw({});
    element().currentTime = from;
    act(() => control.skip(seconds));
    expect(element().currentTime).toBe(to);
  });
});

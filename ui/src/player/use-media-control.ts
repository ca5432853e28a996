// The media element's controls that both players share: starting it, volume, mute, rate and skips.

import { useCallback, useEffect, useRef, useState } from 'react';
import { nextPlaybackRate } from '../lib/format';
import { useSetting } from '../lib/use-setting';
import { clamp, elementVolume, steppedVolume } from './controls';

/** Starts the element; the promise rejects when the web view refuses the start. */
export const startPlayback = (element: HTMLMediaElement): Promise<void> => Promise.resolve(element.play());

/** Starts the element where a refused start leaves nothing to show. */
export const tryStartPlayback = (element: HTMLMediaElement): void => void startPlayback(element).catch(() => {});

/** Plays the element again from its start, as the repeat mode does at its end. */
export function playFromStart(element: HTMLMediaElement) {
  element.currentTime = 0;
  tryStartPlayback(element);
}

export interface MediaControlOptions {
  /** The setting that keeps the volume slider's value. */
  volumeSetting: 'volume' | 'audioVolume';
  /** Moving the volume slider above 0 lifts the mute. */
  volumeLiftsMute?: boolean;
  /** Mute changes only while an element is in place; otherwise the next element takes it. */
  muteNeedsMedia?: boolean;
  /** The furthest a skip goes forward. */
  skipEnd: (element: HTMLMediaElement) => number;
}

/**
 * The player's volume, mute and rate, kept across the elements it makes (one per item and path),
 * and the operations on the element in place.
 */
export function useMediaControl<E extends HTMLMediaElement>(options: MediaControlOptions) {
  const mediaRef = useRef<E | null>(null);
  const media = useCallback(() => mediaRef.current, []);
  const [volume, setVolume] = useSetting(options.volumeSetting);
  const [muted, setMuted] = useState(false);
  const [rate, setRate] = useSetting('playbackRate');
  const latest = useRef({ volume, muted, rate, options });
  latest.current = { volume, muted, rate, options };

  // A new element (another item, a new path, a screen giving way) takes the player's volume and mute state.
  const attach = useCallback((element: E | null) => {
    mediaRef.current = element;
    if (!element) return;
    element.volume = elementVolume(latest.current.volume);
    element.muted = latest.current.muted;
  }, []);

  const setMutedTo = useCallback((next: boolean) => {
    latest.current.muted = next;
    setMuted(next);
    if (mediaRef.current) mediaRef.current.muted = next;
  }, []);

  const applyVolume = useCallback(
    (value: number) => {
      if (mediaRef.current) mediaRef.current.volume = elementVolume(value);
      setVolume(value);
    },
    [setVolume],
  );

  /** The volume slider's value. */
  const changeVolume = useCallback(
    (value: number) => {
      applyVolume(value);
      if (latest.current.options.volumeLiftsMute && value > 0 && latest.current.muted) setMutedTo(false);
    },
    [applyVolume, setMutedTo],
  );

  /** A step up or down, as the keys move it; the mute stays as it is. */
  const stepVolume = useCallback(
    (direction: 1 | -1) => applyVolume(steppedVolume(latest.current.volume, direction)),
    [applyVolume],
  );

  const toggleMute = useCallback(() => {
    if (latest.current.options.muteNeedsMedia && !mediaRef.current) return;
    setMutedTo(!latest.current.muted);
  }, [setMutedTo]);

  const cycleRate = useCallback(() => {
    const next = nextPlaybackRate(latest.current.rate);
    if (mediaRef.current) mediaRef.current.playbackRate = next;
    setRate(next);
  }, [setRate]);

  /** An element that has loaded its metadata plays at the player's rate. */
  const applyRate = useCallback((element: HTMLMediaElement) => {
    element.playbackRate = latest.current.rate;
  }, []);

  /** Starts a paused element or pauses a playing one; answers whether it now plays (undefined without one). */
  const togglePlay = useCallback((): boolean | undefined => {
    const element = mediaRef.current;
    if (!element) return undefined;
    if (!element.paused) {
      element.pause();
      return false;
    }
    tryStartPlayback(element);
    return true;
  }, []);

  /** Moves playback by some seconds from the element's own time, within 0 and the end. */
  const skip = useCallback((seconds: number) => {
    const element = mediaRef.current;
    if (!element) return;
    element.currentTime = clamp(element.currentTime + seconds, 0, latest.current.options.skipEnd(element));
  }, []);

  return {
    media,
    attach,
    volume,
    muted,
    rate,
    changeVolume,
    stepVolume,
    toggleMute,
    cycleRate,
    applyRate,
    togglePlay,
    skip,
  };
}

/** Keys pressed anywhere in the window go to the `onKeyDown` of the latest render. */
export function useWindowKeyDown(onKeyDown: (event: KeyboardEvent) => void) {
  const latest = useRef(onKeyDown);
  latest.current = onKeyDown;
  useEffect(() => {
    const listener = (event: KeyboardEvent) => latest.current(event);
    window.addEventListener('keydown', listener);
    return () => window.removeEventListener('keydown', listener);
  }, []);
}

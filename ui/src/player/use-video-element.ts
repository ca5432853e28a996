// The video player's media element: whether it plays, where it stands, and what its events record.

import { useCallback, useEffect, useRef, useState } from 'react';
import type { Video } from '../lib/records';
import type { useMediaFailure } from './use-media-failure';
import { playFromStart, startPlayback, tryStartPlayback, useMediaControl } from './use-media-control';
import { usePlaybackPosition } from './use-playback-position';

type PictureChecks = Pick<
  ReturnType<typeof useMediaFailure>,
  'handleMediaError' | 'watchPictureSize' | 'checkPictureSize'
>;

interface VideoElementInput {
  video: Video;
  failure: PictureChecks;
  /** The end of the media; answers whether playback goes on at once. */
  mediaEnded: (restart: () => void) => boolean;
}

/**
 * The element is made anew for every item and path, and its handlers carry the id of the item it
 * was made for: whatever it reports is recorded for that item, never for one opened after it.
 */
export function useVideoElement({ video, failure, mediaEnded }: VideoElementInput) {
  const [isPlaying, setIsPlaying] = useState(true);
  const [currentTime, setCurrentTime] = useState(0);
  const [duration, setDuration] = useState(video.duration);
  const [bufferedEnd, setBufferedEnd] = useState(0);
  // Set before a rename: the media reloads from its new path and stays paused if it was.
  const keepPausedAfterReload = useRef(false);
  const latest = useRef({ isPlaying, duration });
  latest.current = { isPlaying, duration };

  const control = useMediaControl<HTMLVideoElement>({
    volumeSetting: 'volume',
    volumeLiftsMute: true,
    muteNeedsMedia: true,
    skipEnd: () => latest.current.duration,
  });
  const { media, applyRate, togglePlay, skip } = control;
  const { memory, metadataArrived } = usePlaybackPosition(video, media);

  // Opening an item; the element of the new item is already in place.
  useEffect(() => {
    keepPausedAfterReload.current = false;
    setIsPlaying(true);
    setCurrentTime(0);
    setDuration(video.duration);
    const element = media();
    if (element) startPlayback(element).catch(() => setIsPlaying(false));
    // Only a change of item opens it anew; the record's other fields change under an open item.
  }, [video.id]);

  const togglePlayPause = useCallback(() => {
    const playing = togglePlay();
    if (playing !== undefined) setIsPlaying(playing);
  }, [togglePlay]);

  const seekTo = useCallback(
    (time: number) => {
      const element = media();
      if (!element || latest.current.duration === 0) return;
      element.currentTime = time;
      setCurrentTime(time);
    },
    [media],
  );

  /** A frame step pauses playback first. */
  const stepFrame = useCallback(
    (seconds: number) => {
      if (latest.current.isPlaying) {
        media()?.pause();
        setIsPlaying(false);
      }
      skip(seconds);
    },
    [media, skip],
  );

  /** A jump also starts playback when the player stands paused. */
  const jumpTo = useCallback(
    (time: number) => {
      const element = media();
      if (!element) return;
      element.currentTime = time;
      if (latest.current.isPlaying) return;
      tryStartPlayback(element);
      setIsPlaying(true);
    },
    [media],
  );

  // The position is saved before the file is renamed; a paused item stays paused once it reloads.
  const prepareRename = useCallback(async () => {
    await memory.save(true);
    keepPausedAfterReload.current = media()?.paused ?? false;
  }, [media, memory]);

  const itemId = video.id;
  const events = {
    onTimeUpdate: (event: { currentTarget: HTMLVideoElement }) => {
      const element = event.currentTarget;
      memory.see(itemId, element.currentTime);
      setCurrentTime(element.currentTime);
      if (element.buffered.length > 0) setBufferedEnd(element.buffered.end(element.buffered.length - 1));
      failure.checkPictureSize(element);
      void memory.save();
    },
    onLoadedMetadata: (event: { currentTarget: HTMLVideoElement }) => {
      const element = event.currentTarget;
      setDuration(element.duration);
      applyRate(element);
      metadataArrived(itemId);
      if (keepPausedAfterReload.current) {
        keepPausedAfterReload.current = false;
        element.pause();
        setIsPlaying(false);
      }
      failure.watchPictureSize(element);
    },
    // Every pause, the one at the end of the media included, writes the position.
    onPause: (event: { currentTarget: HTMLVideoElement }) => {
      memory.see(itemId, event.currentTarget.currentTime);
      void memory.save(true);
    },
    onEnded: (event: { currentTarget: HTMLVideoElement }) => {
      const element = event.currentTarget;
      setIsPlaying(false);
      const goesOn = mediaEnded(() => playFromStart(element));
      if (goesOn) setIsPlaying(true);
    },
    onError: (event: { currentTarget: HTMLVideoElement }) => failure.handleMediaError(event.currentTarget),
  };

  return {
    ...control,
    memory,
    isPlaying,
    currentTime,
    duration,
    bufferedEnd,
    togglePlayPause,
    seekTo,
    stepFrame,
    jumpTo,
    prepareRename,
    events,
  };
}

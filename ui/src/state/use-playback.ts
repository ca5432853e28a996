// The audio bar with its queue, and the auto-play mode that the player and the bar share.

import { useCallback, useEffect, useState } from 'react';
import type { Video } from '../lib/records';
import { readSetting, writeSetting, type AutoPlayMode, type MediaType } from '../lib/settings';
import { nextContinuation } from '../model/queue';

export type Playback = ReturnType<typeof usePlayback>;

const noItems: readonly Video[] = [];

export function usePlayback(mediaType: MediaType) {
  const [audioItem, setAudioItem] = useState<Video | null>(null);
  const [audioQueue, setAudioQueue] = useState<readonly Video[]>(noItems);
  const [autoPlayNext, setAutoPlayNext] = useState(() => readSetting('autoPlayNext'));
  const [autoPlayMode, setAutoPlayMode] = useState<AutoPlayMode>(() => readSetting('autoPlayMode'));

  /** Plays the item in the audio bar, queued with the list's other audio items. */
  const playAudio = useCallback((video: Video, list: readonly Video[]) => {
    const audioItems = list.filter((item) => item.mediaType === 'audio');
    setAudioItem(video);
    setAudioQueue(audioItems.length > 0 ? audioItems : [video]);
  }, []);

  const closeAudio = useCallback(() => {
    setAudioItem(null);
    setAudioQueue(noItems);
  }, []);

  // Changing to the video media type closes the audio bar.
  useEffect(() => {
    if (mediaType === 'video') closeAudio();
  }, [mediaType, closeAudio]);

  // The mode is written once at start too, so that a stored value that is no mode becomes "sequential".
  useEffect(() => writeSetting('autoPlayMode', readSetting('autoPlayMode')), []);

  /** Repeat, sequential, random, off, then repeat again; stored as it changes. */
  const cyclePlaybackMode = useCallback(() => {
    const next = nextContinuation({ autoPlayNext, autoPlayMode });
    if (next.autoPlayNext !== autoPlayNext) {
      setAutoPlayNext(next.autoPlayNext);
      writeSetting('autoPlayNext', String(next.autoPlayNext));
    }
    if (next.autoPlayMode !== autoPlayMode) {
      setAutoPlayMode(next.autoPlayMode);
      writeSetting('autoPlayMode', next.autoPlayMode);
    }
  }, [autoPlayNext, autoPlayMode]);

  /** The settings dialog's switch and mode selector. */
  const setContinuation = useCallback((next: boolean) => {
    setAutoPlayNext(next);
    writeSetting('autoPlayNext', String(next));
  }, []);
  const chooseAutoPlayMode = useCallback((mode: AutoPlayMode) => {
    setAutoPlayMode(mode);
    writeSetting('autoPlayMode', mode);
  }, []);

  return {
    audioItem,
    /** Choosing a track, or an edit of the item the bar plays. */
    updateAudioItem: setAudioItem,
    audioQueue,
    autoPlayNext,
    autoPlayMode,
    playAudio,
    closeAudio,
    cyclePlaybackMode,
    setContinuation,
    chooseAutoPlayMode,
  };
}

// The audio bar with its queue, and the auto-play mode that the player and the bar share.

import { useCallback, useEffect, useState } from 'react';
import type { Video } from '../../lib/records';
import { readSetting, writeSetting, type AutoPlayMode, type MediaType } from '../../lib/settings';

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

  /** Off, then repeat, sequential and random, then off again; stored as it changes. */
  const cyclePlaybackMode = useCallback(() => {
    const store = (next: boolean, mode?: AutoPlayMode) => {
      setAutoPlayNext(next);
      writeSetting('autoPlayNext', String(next));
      if (mode) {
        setAutoPlayMode(mode);
        writeSetting('autoPlayMode', mode);
      }
    };
    if (!autoPlayNext) store(true, 'repeat');
    else if (autoPlayMode === 'repeat') store(true, 'sequential');
    else if (autoPlayMode === 'sequential') store(true, 'random');
    else store(false);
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

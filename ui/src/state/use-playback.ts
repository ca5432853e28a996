// The audio bar with its queue, and the continuation settings that the player and the bar share.

import { useCallback, useEffect, useState } from 'react';
import type { Video } from '../lib/records';
import type { MediaType } from '../lib/settings';
import { useSetting } from '../lib/use-setting';
import { nextContinuation } from '../model/queue';

export type Playback = ReturnType<typeof usePlayback>;

const noItems: readonly Video[] = [];

export function usePlayback(mediaType: MediaType) {
  const [audioItem, setAudioItem] = useState<Video | null>(null);
  const [audioQueue, setAudioQueue] = useState<readonly Video[]>(noItems);
  const [autoPlayNext, setAutoPlayNext] = useSetting('autoPlayNext');
  const [autoPlayMode, setAutoPlayMode] = useSetting('autoPlayMode');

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

  /** Repeat, sequential, random, off, then repeat again; each setting stored only when it changes. */
  const cyclePlaybackMode = useCallback(() => {
    const next = nextContinuation({ autoPlayNext, autoPlayMode });
    if (next.autoPlayNext !== autoPlayNext) setAutoPlayNext(next.autoPlayNext);
    if (next.autoPlayMode !== autoPlayMode) setAutoPlayMode(next.autoPlayMode);
  }, [autoPlayNext, autoPlayMode, setAutoPlayNext, setAutoPlayMode]);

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
  };
}

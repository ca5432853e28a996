// Resuming an item where it was left and writing its position back.

import { useCallback, useEffect, useRef, useState } from 'react';
import * as commands from '../lib/commands';
import type { Video } from '../lib/records';
import { isResumable, PositionMemory } from './position';

export function usePlaybackPosition(video: Video, media: () => HTMLVideoElement | null) {
  const [memory] = useState(() => new PositionMemory((id, position) => commands.updateVideoPosition(id, position)));
  const fetched = useRef<number | undefined>(undefined);
  const metadataLoaded = useRef(false);

  const applyResume = useCallback(
    (itemId: string, position: number) => {
      const element = media();
      if (!element || !isResumable(position, element.duration)) return;
      try {
        element.currentTime = position;
      } catch {
        // A seek the element refuses leaves it at its start.
      }
      memory.see(itemId, position);
    },
    [media, memory],
  );

  // Opening an item: forget the last one's position, and save it once more when it is left.
  useEffect(() => {
    memory.open(video.id);
    return () => void memory.save(true);
  }, [memory, video.id]);

  // The stored position, asked again when the item's path or stored position changes. Metadata
  // and answer may arrive in either order: the later of the two applies it.
  const lastPosition = video.lastPosition ?? 0;
  useEffect(() => {
    let current = true;
    fetched.current = undefined;
    metadataLoaded.current = false;
    const settle = (position: number) => {
      if (!current) return;
      fetched.current = position;
      if (metadataLoaded.current) applyResume(video.id, position);
    };
    commands.getVideoPosition(video.id).then(
      (position) => settle(position ?? 0),
      (error) => {
        if (!current) return;
        console.warn('[VideoPlayer] get_video_position failed, falling back to prop:', error);
        settle(lastPosition);
      },
    );
    return () => {
      current = false;
    };
  }, [applyResume, video.id, video.videoUrl, lastPosition]);

  /** The element of `itemId` has reported its metadata. */
  const metadataArrived = useCallback(
    (itemId: string) => {
      metadataLoaded.current = true;
      applyResume(itemId, fetched.current ?? lastPosition);
    },
    [applyResume, lastPosition],
  );

  return { memory, metadataArrived };
}

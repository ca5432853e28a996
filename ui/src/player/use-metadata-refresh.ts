// Completing an item's duration and resolution when the player opens it.

import { useEffect, useRef } from 'react';
import * as commands from '../lib/commands';
import type { Video } from '../lib/records';
import { usableFfmpegPath } from '../lib/settings';

/**
 * On opening an item without a duration or (for a video) a resolution, and with ffmpeg usable, the
 * core probes the file again; the library is reloaded only when that changed something.
 */
export function useMetadataRefresh(video: Video, onRefreshed: () => void) {
  const latest = useRef({ video, onRefreshed });
  latest.current = { video, onRefreshed };
  useEffect(() => {
    const opened = latest.current.video;
    const incomplete = opened.duration === 0 || (!opened.resolution && opened.mediaType !== 'audio');
    const ffmpegPath = usableFfmpegPath();
    if (!incomplete || ffmpegPath === undefined) return;
    let current = true;
    commands.refreshVideoMetadata(opened.id, ffmpegPath).then(
      ([duration, resolution]) => {
        if (current && (duration !== opened.duration || resolution !== opened.resolution)) latest.current.onRefreshed();
      },
      (error) => console.warn('[VideoPlayer] refresh_video_metadata failed:', error),
    );
    return () => {
      current = false;
    };
  }, [video.id]);
}

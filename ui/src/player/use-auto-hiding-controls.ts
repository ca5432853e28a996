// The video player's control bar: shown while the pointer moves or playback stands still.

import { useCallback, useEffect, useRef, useState } from 'react';

const controlsHideMs = 2_500;

export function useAutoHidingControls(isPlaying: boolean) {
  const [shown, setShown] = useState(true);
  const hideTimer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);
  const latest = useRef(isPlaying);
  latest.current = isPlaying;

  /** The pointer moved over the picture: the bar shows, and goes again after a while if playing then. */
  const reveal = useCallback(() => {
    setShown(true);
    clearTimeout(hideTimer.current);
    const wasPlaying = latest.current;
    hideTimer.current = setTimeout(() => {
      if (wasPlaying) setShown(false);
    }, controlsHideMs);
  }, []);
  useEffect(() => () => clearTimeout(hideTimer.current), []);

  /** The pointer left the picture. */
  const hide = () => {
    if (isPlaying) setShown(false);
  };

  return { visible: shown || !isPlaying, reveal, hide };
}

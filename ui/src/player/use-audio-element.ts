// The audio bar's media element: whether it plays, where it stands, why a track does not play, and
// what its events record. It keeps no playback positions: every track starts at 0.

import { useCallback, useEffect, useRef, useState } from 'react';
import { checkPathExists } from '../lib/path-check';
import { playableMediaUrl } from '../lib/media-url';
import type { Video } from '../lib/records';
import { useMediaControl } from './use-media-control';

const missingFileText = '再生できません: ファイルが見つかりません';

/** Why a track does not play, told on the bar instead of the continuation stopping without a word. */
async function trackFailureText(path: string): Promise<string> {
  return (await checkPathExists(path)) ? '再生できません: この形式には対応していません' : missingFileText;
}

interface AudioElementInput {
  track: Video;
  /** The end of the track, with its element. */
  trackEnded: (element: HTMLAudioElement) => void;
}

export function useAudioElement({ track, trackEnded }: AudioElementInput) {
  const url = playableMediaUrl(track.videoUrl);
  const playable = !track.needsExternalPlayer;
  const [playing, setPlaying] = useState(true);
  const [currentTime, setCurrentTime] = useState(0);
  const [duration, setDuration] = useState(track.duration);
  const [trackError, setTrackError] = useState<string | null>(null);
  const latest = useRef({ track, trackEnded });
  latest.current = { track, trackEnded };

  const control = useMediaControl<HTMLAudioElement>({
    volumeSetting: 'audioVolume',
    skipEnd: (element) => (Number.isFinite(element.duration) ? element.duration : Infinity),
  });
  const { media, applyRate } = control;

  // A new track (or the same one under a new path) starts from its beginning.
  useEffect(() => {
    setPlaying(true);
    setCurrentTime(0);
    setDuration(latest.current.track.duration);
    setTrackError(null);
  }, [track.id, url]);

  // A remote address never loads: the track counts as missing.
  useEffect(() => {
    if (url !== null || !playable) return;
    setPlaying(false);
    setTrackError(missingFileText);
  }, [url, playable]);

  const seek = useCallback(
    (time: number) => {
      const element = media();
      if (!element) return;
      element.currentTime = time;
      setCurrentTime(time);
    },
    [media],
  );

  const trackId = track.id;
  const events = {
    onPlay: () => setPlaying(true),
    onPause: () => setPlaying(false),
    onTimeUpdate: (event: { currentTarget: HTMLAudioElement }) => setCurrentTime(event.currentTarget.currentTime),
    onLoadedMetadata: (event: { currentTarget: HTMLAudioElement }) => {
      const element = event.currentTarget;
      if (Number.isFinite(element.duration) && element.duration > 0) setDuration(element.duration);
      applyRate(element);
    },
    onEnded: (event: { currentTarget: HTMLAudioElement }) => latest.current.trackEnded(event.currentTarget),
    onError: (event: { currentTarget: HTMLAudioElement }) => {
      const { videoUrl } = latest.current.track;
      console.error('[AudioPlayerBar] cannot play', videoUrl, 'media error', event.currentTarget.error?.code);
      setPlaying(false);
      void trackFailureText(videoUrl).then((text) => {
        if (latest.current.track.id === trackId) setTrackError(text);
      });
    },
  };

  return { ...control, url, playable, playing, currentTime, duration, trackError, seek, events };
}

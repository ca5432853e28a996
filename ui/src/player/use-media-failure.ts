// The player's failure state: which screen replaces the media element, and the one codec probe
// per item and path.

import { useCallback, useRef, useState } from 'react';
import * as commands from '../lib/commands';
import type { Video } from '../lib/records';
import { playableMediaUrl } from '../lib/media-url';
import { pictureVerdict } from '../lib/video-picture';
import { usableFfmpegPath } from '../lib/settings';
import { mediaErrorLines, needsFileCheck, type FailureScreen } from './media-failure';

export interface MediaFailure {
  /** The media element is removed and a screen shows instead. */
  loadError: boolean;
  fileMissing: boolean;
  codecScreen: boolean;
  /** Lower-cased codec name of the probe; null when none was reported. */
  detectedCodec: string | null;
}

const noFailure: MediaFailure = { loadError: false, fileMissing: false, codecScreen: false, detectedCodec: null };
const missingFile: MediaFailure = { ...noFailure, loadError: true, fileMissing: true };

export function failureScreen(failure: MediaFailure): FailureScreen | null {
  if (!failure.loadError) return null;
  if (failure.fileMissing) return 'missing-file';
  return failure.codecScreen ? 'codec' : 'load-error';
}

/**
 * The failure state of the open item and path. It belongs to one item and path: another item, or
 * a new path after a rename or relink, starts without a screen (or at once with the missing-file
 * screen when its source cannot be loaded), and answers for an earlier one are dropped.
 */
export function useMediaFailure(video: Video) {
  const url = playableMediaUrl(video.videoUrl);
  const key = `${video.id}\n${video.videoUrl}`;
  const initial = url === null ? missingFile : noFailure;
  const [state, setState] = useState({ key, failure: initial });
  const failure = state.key === key ? state.failure : initial;
  const currentKey = useRef(key);
  currentKey.current = key;
  // Set at once, not at the next render: at most one codec probe per item and path.
  const codecAskedFor = useRef<string | null>(null);

  const update = useCallback(
    (askedKey: string, change: (failure: MediaFailure) => MediaFailure) =>
      setState((current) => {
        if (askedKey !== currentKey.current) return current;
        return { key: askedKey, failure: change(current.key === askedKey ? current.failure : noFailure) };
      }),
    [],
  );

  const showCodecScreen = useCallback(() => {
    if (codecAskedFor.current === key) return;
    codecAskedFor.current = key;
    update(key, (state) => ({ ...state, loadError: true, codecScreen: true, detectedCodec: null }));
    const ffmpegPath = usableFfmpegPath()?.trim();
    if (!ffmpegPath) return;
    commands.probeFileCodec(video.videoUrl, ffmpegPath).then(
      (codec) => update(key, (state) => ({ ...state, detectedCodec: codec.toLowerCase() })),
      (error) => console.warn('[VideoPlayer] probe_file_codec failed:', error),
    );
  }, [key, update, video.videoUrl]);

  const handleMediaError = useCallback(
    (element: HTMLVideoElement) => {
      const error = element.error;
      console.error(
        mediaErrorLines(video, {
          code: error?.code,
          message: error?.message,
          networkState: element.networkState,
          readyState: element.readyState,
          currentSrc: element.currentSrc,
        }),
      );
      if (!needsFileCheck(error?.code)) {
        update(key, (state) => ({ ...state, loadError: true }));
        return;
      }
      commands.pathExists(video.videoUrl).then(
        (exists) => {
          if (key !== currentKey.current) return;
          if (exists) showCodecScreen();
          else update(key, (state) => ({ ...state, loadError: true, fileMissing: true }));
        },
        (failed) => {
          if (key !== currentKey.current) return;
          console.warn('[VideoPlayer] path_exists probe failed, defaulting to codec UI:', failed);
          showCodecScreen();
        },
      );
    },
    [key, update, video, showCodecScreen],
  );

  // The size reported at the metadata is not final (see pictureVerdict): a video without a picture
  // there is watched during playback, and gets the codec screen only once it has none for certain.
  const pictureWatch = useRef<string | null>(null);

  const checkPictureSize = useCallback(
    (element: HTMLVideoElement) => {
      if (pictureWatch.current !== key) return;
      const verdict = pictureVerdict(element);
      if (verdict === 'picture' || codecAskedFor.current === key) {
        pictureWatch.current = null;
        return;
      }
      if (verdict === 'unsure') return;
      pictureWatch.current = null;
      console.warn(
        [
          '[VideoPlayer] videoWidth=0 after loadedmetadata — codec likely unsupported',
          `  videoUrl(db) : ${video.videoUrl}`,
          `  duration     : ${element.duration}`,
        ].join('\n'),
      );
      showCodecScreen();
    },
    [key, video, showCodecScreen],
  );

  /** The element's metadata has arrived: a video item's picture size is watched from here on. */
  const watchPictureSize = useCallback(
    (element: HTMLVideoElement) => {
      if (video.mediaType === 'audio') return;
      pictureWatch.current = key;
      checkPictureSize(element);
    },
    [key, video.mediaType, checkPictureSize],
  );

  return { url, failure, handleMediaError, watchPictureSize, checkPictureSize };
}

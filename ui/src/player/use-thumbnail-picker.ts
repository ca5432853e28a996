// The thumbnail picker of the open item: its two candidates and the storing of the one chosen.

import { useCallback, useRef, useState } from 'react';
import * as commands from '../lib/commands';
import { mediaUrl, withCacheStamp } from '../lib/media-url';
import type { Video } from '../lib/records';
import { currentSetting, currentThumbnailPreset, usableFfmpegPath, type ThumbnailPreset } from '../lib/settings';
import type { ThumbnailChoice } from './ThumbnailPicker';
import { frameCandidate, quadCandidateInPage, quadRoad } from './thumbnail-candidates';

interface PickerInput {
  video: Video;
  media: () => HTMLVideoElement | null;
  /** Reloads the library and renews the cards' thumbnails. */
  onThumbnailChanged: (videoId: string) => Promise<unknown> | void;
  /** The element was moved for the captures and set back: its position is written once more. */
  onPositionRestored: (videoId: string, time: number) => void;
}

const base64Of = (dataUrl: string) => dataUrl.slice(dataUrl.indexOf(',') + 1);

/**
 * Pressing the button again starts everything over: the candidates of an earlier press that
 * arrive late are dropped.
 */
export function useThumbnailPicker({ video, media, onThumbnailChanged, onPositionRestored }: PickerInput) {
  const [open, setOpen] = useState(false);
  const [generating, setGenerating] = useState(false);
  const [saving, setSaving] = useState(false);
  const [preset, setPreset] = useState<ThumbnailPreset>(currentThumbnailPreset);
  const [currentFrameImage, setCurrentFrameImage] = useState<string | null>(null);
  // The frame is drawn at once but encoded afterwards: until then its column waits.
  const [frameUnavailable, setFrameUnavailable] = useState(false);
  const [quadImage, setQuadImage] = useState<string | null>(null);
  const [quadUnavailable, setQuadUnavailable] = useState(false);
  const run = useRef(0);
  const latest = useRef({ video, onThumbnailChanged, onPositionRestored });
  latest.current = { video, onThumbnailChanged, onPositionRestored };

  const start = useCallback(async () => {
    const ticket = ++run.current;
    const current = () => ticket === run.current;
    const item = latest.current.video;
    const chosenPreset = currentThumbnailPreset();
    setPreset(chosenPreset);
    setCurrentFrameImage(null);
    const element = media();
    const hasPicture = element !== null && element.videoWidth > 0;
    setFrameUnavailable(!hasPicture);
    if (element && hasPicture) {
      frameCandidate(element, chosenPreset).then(
        (image) => current() && setCurrentFrameImage(image),
        (error) => {
          console.error('Failed to capture the current frame:', error);
          if (current()) setFrameUnavailable(true);
        },
      );
    }
    setQuadImage(null);
    setQuadUnavailable(false);
    setOpen(true);
    setGenerating(true);

    const ffmpegPath = usableFfmpegPath()?.trim();
    const road = quadRoad({
      ffmpegUsable: ffmpegPath !== undefined,
      hasPicture,
      needsExternalPlayer: item.needsExternalPlayer,
      customThumbnail: item.customThumbnail,
    });
    try {
      let image: string | null = null;
      if (road === 'ffmpeg') {
        const path = await commands.regenerateThumbnail(item.id, true, ffmpegPath, currentSetting('thumbnailQuality'));
        image = withCacheStamp(mediaUrl(path), Date.now());
      } else if (road === 'page' && element) {
        const position = element.currentTime;
        try {
          image = await quadCandidateInPage(element, chosenPreset, item.duration);
        } finally {
          latest.current.onPositionRestored(item.id, position);
        }
      }
      if (!current()) return;
      setQuadImage(image);
      setQuadUnavailable(image === null);
    } catch (error) {
      console.error('Failed to generate quad thumbnail:', error);
      if (!current()) return;
      setQuadImage(null);
      setQuadUnavailable(true);
    } finally {
      if (current()) setGenerating(false);
    }
  }, [media]);

  const choose = useCallback(
    async (choice: ThumbnailChoice) => {
      const item = latest.current.video;
      const image = choice === 'frame' ? currentFrameImage : quadImage;
      if (!image) return;
      setSaving(true);
      try {
        // An image the core wrote is stored already.
        if (image.startsWith('data:')) await commands.saveFrameAsThumbnail(item.id, base64Of(image));
        await latest.current.onThumbnailChanged(item.id);
      } catch (error) {
        console.error(
          choice === 'frame' ? 'Failed to save frame thumbnail:' : 'Failed to apply quad thumbnail:',
          error,
        );
      } finally {
        setSaving(false);
        setOpen(false);
      }
    },
    [currentFrameImage, quadImage],
  );

  const close = useCallback(() => setOpen(false), []);

  return {
    open,
    generating,
    saving,
    preset,
    currentFrameImage,
    frameUnavailable,
    quadImage,
    quadUnavailable,
    start,
    choose,
    close,
  };
}

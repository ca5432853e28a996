// The two candidates of the thumbnail picker drawn in the web view: the frame on screen, and four
// frames at 20, 40, 60 and 80 % of the length taken from the playing element itself.

import { drawBlurredCover, type Context2D } from '../lib/canvas-images';
import { drawPresentedFrame, seekTo } from '../lib/web-media';
import type { ThumbnailPreset } from '../lib/settings';
import { encodeWebp, newCanvas, webpDataUrl } from '../lib/webp';

export type QuadRoad = 'ffmpeg' | 'page' | 'unavailable';

interface QuadRoadInput {
  ffmpegUsable: boolean;
  /** The element shows a picture (its picture width is above 0). */
  hasPicture: boolean;
  needsExternalPlayer: boolean;
  customThumbnail: boolean;
}

/**
 * Where the four-frame image comes from. The core writes its image straight over the item's
 * thumbnail file, so an item with a custom thumbnail takes the web view's road: its image changes
 * only when the user picks a candidate.
 */
export function quadRoad({ ffmpegUsable, hasPicture, needsExternalPlayer, customThumbnail }: QuadRoadInput): QuadRoad {
  if (ffmpegUsable && !customThumbnail) return 'ffmpeg';
  return hasPicture && !needsExternalPlayer ? 'page' : 'unavailable';
}

const quadFractions = [0.2, 0.4, 0.6, 0.8];

/** The four frames' times and cells: the top row left to right, then the bottom row. */
export function quadLayout(duration: number, preset: ThumbnailPreset) {
  return quadFractions.map((fraction, at) => ({
    time: duration * fraction,
    cell: {
      x: (at % 2) * preset.quadWidth,
      y: Math.floor(at / 2) * preset.quadHeight,
      width: preset.quadWidth,
      height: preset.quadHeight,
    },
  }));
}

/** A seek that has not completed after this long gives the four-frame image up. */
export const quadSeekLimitMs = 10_000;

function blackCanvas(preset: ThumbnailPreset) {
  const canvas = newCanvas(preset.width, preset.height);
  const context = canvas.getContext('2d') as Context2D | null;
  if (!context) throw new Error('Canvas context failed');
  context.fillStyle = '#000000';
  context.fillRect(0, 0, preset.width, preset.height);
  return { canvas, context };
}

/** The frame on screen, drawn now; the promise gives its WebP data URL once encoded. */
export function frameCandidate(element: HTMLVideoElement, preset: ThumbnailPreset): Promise<string> {
  const { canvas, context } = blackCanvas(preset);
  drawBlurredCover(
    context,
    element,
    element.videoWidth,
    element.videoHeight,
    { x: 0, y: 0, width: preset.width, height: preset.height },
    18,
  );
  return encodeWebp(canvas, preset.canvasQuality).then(webpDataUrl);
}

/**
 * Four frames of the playing element. It is paused for the captures and afterwards set back to
 * where it was, playing again if it played; that also happens when a capture fails.
 */
export async function quadCandidateInPage(
  element: HTMLVideoElement,
  preset: ThumbnailPreset,
  storedDuration: number,
  seekLimitMs = quadSeekLimitMs,
): Promise<string> {
  const wasPlaying = !element.paused;
  const time = element.currentTime;
  element.pause();
  try {
    const duration = Number.isFinite(element.duration) && element.duration > 0 ? element.duration : storedDuration;
    const { canvas, context } = blackCanvas(preset);
    for (const { time: at, cell } of quadLayout(duration, preset)) {
      await seekTo(element, at, seekLimitMs);
      await drawPresentedFrame(context, element, cell, 12);
    }
    return webpDataUrl(await encodeWebp(canvas, preset.canvasQuality));
  } finally {
    element.currentTime = time;
    if (wasPlaying) void Promise.resolve(element.play()).catch(() => {});
  }
}

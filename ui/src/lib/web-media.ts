// Measuring media files in the web view itself, for registrations without a usable ffmpeg: whether
// a file plays here, its duration and picture size, and a thumbnail drawn from its frames.

import { mediaUrl } from './media-url';
import { waitForPicture } from './video-picture';
import { newCanvas, type Canvas } from './webp';
import { canvasToWebpBase64, coverAndContain, drawBlurredCover, type Cell, type Context2D } from './canvas-images';
import { mediaKindForPath } from './media-kinds';

export interface BrowserMetadata {
  /** Whole seconds. */
  duration: number;
  /** "1920x1080", or empty. */
  resolution: string;
  /** WebP base64, or empty. */
  base64Thumb: string;
}

/** The longest a playback test may take. */
export const playableLimitMs = 10_000;
/** The longest measuring and drawing one file may take. */
export const extractionLimitMs = 30_000;
const seekLimitMs = 3_000;
/** How long a drawing waits, after a seek, for the element to present a frame it can copy. */
export const presentedFrameLimitMs = 3_000;
/** Pause between two tries at copying the frame. */
const copyRetryMs = 100;
/** A frame that stays undrawable this long after its seek is sought again. */
const reseekAfterMs = 1_000;
/** Seeking this far makes an element whose header gave no length find where the stream ends. */
const farPastTheEnd = 10_000_000_000;

const thumbnailWidth = 480;
const thumbnailHeight = 272;

/** Empties the source, so that the web view stops fetching the file. */
function release(media: HTMLMediaElement): void {
  try {
    media.removeAttribute('src');
    media.load();
    media.remove();
  } catch {
    // nothing to release
  }
}

/** Whether the web view plays the file; a video needs a decodable picture. Never fails. */
export function probePlayable(path: string, limitMs = playableLimitMs): Promise<boolean> {
  const isAudio = mediaKindForPath(path) === 'audio';
  const media = document.createElement(isAudio ? 'audio' : 'video');
  media.preload = 'metadata';
  media.muted = true;
  media.crossOrigin = 'anonymous';
  return new Promise<boolean>((resolve) => {
    let settled = false;
    const settle = (playable: boolean) => {
      if (settled) return;
      settled = true;
      clearTimeout(timer);
      media.onloadedmetadata = null;
      media.onerror = null;
      release(media);
      resolve(playable);
    };
    const timer = setTimeout(() => settle(false), limitMs);
    // A picture size of 0 at the metadata is not final here: such a video plays a moment first.
    media.onloadedmetadata = () =>
      isAudio ? settle(true) : void waitForPicture(media as HTMLVideoElement).then(settle);
    media.onerror = () => settle(false);
    media.src = mediaUrl(path);
  });
}

/** Duration, resolution and a thumbnail drawn in the web view (four frames when quad is wanted). */
export function extractBrowserMetadata(
  path: string,
  quad: boolean,
  limitMs = extractionLimitMs,
): Promise<BrowserMetadata> {
  return mediaKindForPath(path) === 'audio'
    ? extractAudioMetadata(path, limitMs)
    : extractVideoMetadata(path, quad, limitMs);
}

/** Whole seconds of a finite, positive duration; 0 otherwise. */
export function wholeSeconds(duration: number): number {
  return Number.isFinite(duration) && duration > 0 ? Math.floor(duration) : 0;
}

/** Frame times of a thumbnail: four for quad when the video lasts 5 s or more, else the first frame. */
export function frameTimes(duration: number, quad: boolean): number[] {
  return quad && duration > 4 ? [0.2, 0.4, 0.6, 0.8].map((part) => duration * part) : [0];
}

/** Runs the work against a time limit; whatever way it ends, the element is released. */
async function withinLimit<T>(media: HTMLMediaElement, limitMs: number, message: string, work: Promise<T>): Promise<T> {
  let timer: ReturnType<typeof setTimeout> | undefined;
  const limit = new Promise<never>((_, reject) => {
    timer = setTimeout(() => reject(new Error(message)), limitMs);
  });
  try {
    return await Promise.race([work, limit]);
  } finally {
    clearTimeout(timer);
    release(media);
  }
}

/** Sets the source and waits for the metadata; an element error fails with the given message. */
function loadMetadata(media: HTMLMediaElement, url: string, errorMessage: string): Promise<void> {
  return new Promise<void>((resolve, reject) => {
    media.onloadedmetadata = () => {
      media.onloadedmetadata = null;
      resolve();
    };
    // Stays on for the whole call: a decoding error while seeking ends it as well.
    media.onerror = () => reject(new Error(errorMessage));
    media.src = url;
  });
}

/**
 * The length of a stream whose header gives none, found by seeking far past its end: the first
 * finite duration reported, or what the element reports once that seek has ended (0 when the seek
 * is refused).
 */
function durationFromEnd(media: HTMLMediaElement, rewind: boolean): Promise<number> {
  return new Promise<number>((resolve) => {
    const finish = (duration: number) => {
      media.removeEventListener('durationchange', onDurationChange);
      media.removeEventListener('seeked', onSeeked);
      resolve(duration);
    };
    const onDurationChange = () => {
      if (Number.isFinite(media.duration)) finish(media.duration);
    };
    const onSeeked = () => {
      if (rewind) media.currentTime = 0;
      finish(media.duration);
    };
    media.addEventListener('durationchange', onDurationChange);
    media.addEventListener('seeked', onSeeked);
    try {
      media.currentTime = farPastTheEnd;
    } catch {
      finish(0);
    }
  });
}

/** Whole seconds of the loaded media, measured from its end when its header gives no length. */
export async function measuredDuration(media: HTMLMediaElement, rewind: boolean): Promise<number> {
  if (Number.isFinite(media.duration)) return wholeSeconds(media.duration);
  return wholeSeconds(await durationFromEnd(media, rewind));
}

function extractAudioMetadata(path: string, limitMs: number): Promise<BrowserMetadata> {
  const audio = document.createElement('audio');
  audio.preload = 'metadata';
  const work = (async () => {
    await loadMetadata(audio, mediaUrl(path), 'Audio load error');
    const duration = await measuredDuration(audio, true);
    return { duration, resolution: '', base64Thumb: '' };
  })();
  return withinLimit(audio, limitMs, 'Audio metadata extraction timeout', work);
}

/** Moves the element to `time` and resolves on its "seeked"; fails when that has not come within `limitMs`. */
export function seekTo(media: HTMLMediaElement, time: number, limitMs = seekLimitMs): Promise<void> {
  return new Promise<void>((resolve, reject) => {
    const done = (error?: unknown) => {
      clearTimeout(timer);
      media.removeEventListener('seeked', onSeeked);
      if (error === undefined) resolve();
      else reject(error);
    };
    const onSeeked = () => done();
    const timer = setTimeout(() => done(new Error(`Seek to ${time.toFixed(2)}s timed out`)), limitMs);
    media.addEventListener('seeked', onSeeked);
    try {
      media.currentTime = time;
    } catch (error) {
      done(error);
    }
  });
}

/** Resolves once the element has presented a new frame, or after `limitMs` (at once where the web view cannot tell). */
function framePresented(video: HTMLVideoElement, limitMs: number): Promise<void> {
  if (typeof video.requestVideoFrameCallback !== 'function' || limitMs <= 0) return Promise.resolve();
  return new Promise<void>((resolve) => {
    const timer = setTimeout(() => {
      video.cancelVideoFrameCallback(handle);
      resolve();
    }, limitMs);
    const handle = video.requestVideoFrameCallback(() => {
      clearTimeout(timer);
      resolve();
    });
  });
}

/** The element's frame scaled into a canvas of its own; false when the copy holds no picture. */
function copyFrame(video: HTMLVideoElement, width: number, height: number): { copy: Canvas; holdsPicture: boolean } {
  const copy = newCanvas(width, height);
  const context = copy.getContext('2d') as Context2D | null;
  if (!context) throw new Error('Canvas context failed');
  context.drawImage(video, 0, 0, width, height);
  // A frame is opaque throughout; a copy made before the web view can draw it stays transparent.
  const middle = context.getImageData(Math.floor(width / 2), Math.floor(height / 2), 1, 1).data;
  return { copy, holdsPicture: (middle[3] ?? 0) > 0 };
}

/**
 * Draws the frame the element has just sought to into the cell (`drawBlurredCover`). "seeked" can come
 * before this web view has a decoded picture to draw, most of all on a busy machine, and a drawing
 * made then leaves the cell empty or with only one of its two copies. So the frame is copied once the
 * element has presented it, again until the copy holds a picture (seeking to the same time anew when
 * it has stayed undrawable for a second, which makes the element decode it again), for at most
 * `limitMs`; both copies in the cell come from that one copy.
 */
export async function drawPresentedFrame(
  context: Context2D,
  video: HTMLVideoElement,
  cell: Cell,
  blur: number,
  limitMs = presentedFrameLimitMs,
): Promise<void> {
  const { videoWidth, videoHeight } = video;
  if (videoWidth === 0 || videoHeight === 0) return;
  const deadline = performance.now() + limitMs;
  await framePresented(video, limitMs);
  // The covering size is the largest either copy in the cell is drawn at.
  const { cover } = coverAndContain(videoWidth, videoHeight, cell);
  const width = Math.max(1, Math.ceil(cover.width));
  const height = Math.max(1, Math.ceil(cover.height));
  let frame = copyFrame(video, width, height);
  let sought = performance.now();
  while (!frame.holdsPicture && performance.now() < deadline) {
    if (performance.now() - sought >= reseekAfterMs) {
      await seekTo(video, video.currentTime, Math.max(1, deadline - performance.now())).catch(() => {});
      sought = performance.now();
    } else {
      await new Promise((resolve) => setTimeout(resolve, copyRetryMs));
    }
    frame = copyFrame(video, width, height);
  }
  drawBlurredCover(context, frame.copy, width, height, cell, blur);
}

function extractVideoMetadata(path: string, quad: boolean, limitMs: number): Promise<BrowserMetadata> {
  const video = document.createElement('video');
  video.preload = 'auto';
  video.muted = true;
  video.crossOrigin = 'anonymous';
  const work = (async () => {
    await loadMetadata(video, mediaUrl(path), 'Video load error');
    await waitForPicture(video);
    // A stream without a length in its header (a WebM written live, say) is measured from its end,
    // and its thumbnail drawn from the first frame, rather than failing the registration.
    const duration = await measuredDuration(video, false);
    const resolution = `${video.videoWidth}x${video.videoHeight}`;
    const canvas = newCanvas(thumbnailWidth, thumbnailHeight);
    const context = canvas.getContext('2d') as Context2D | null;
    if (!context) throw new Error('Canvas context failed');
    const times = frameTimes(duration, quad);
    const cellWidth = times.length === 4 ? thumbnailWidth / 2 : thumbnailWidth;
    const cellHeight = times.length === 4 ? thumbnailHeight / 2 : thumbnailHeight;
    for (const [at, time] of times.entries()) {
      await seekTo(video, time);
      const cell = {
        x: (at % 2) * cellWidth,
        y: Math.floor(at / 2) * cellHeight,
        width: cellWidth,
        height: cellHeight,
      };
      await drawPresentedFrame(context, video, cell, times.length === 4 ? 12 : 18);
    }
    const base64Thumb = await canvasToWebpBase64(canvas, 0.7, 'Canvas produced empty WebP output');
    return { duration, resolution, base64Thumb };
  })();
  return withinLimit(video, limitMs, 'Metadata extraction timeout', work);
}

// Making items' thumbnails again: for a selection of items (bulk regeneration) and for one item whose
// custom thumbnail is cleared. Each item tries ffmpeg when it is usable, then a frame drawn in the web
// view, then the placeholder; one item's failure never stops the others. A selection's ffmpeg runs go
// to the core as one batch, which runs them side by side and settles them in order.

import * as commands from '../lib/commands';
import { messageAlone, reportFailure } from '../lib/message-box';
import type { Video } from '../lib/records';
import { currentThumbnailSettings, type ThumbnailSettings } from '../lib/settings';
import { makePlaceholderThumbnail } from '../lib/canvas-images';
import { extractBrowserMetadata, type BrowserMetadata } from '../lib/web-media';

export interface ThumbnailEnv {
  commands: Pick<
    typeof commands,
    | 'regenerateThumbnail'
    | 'regenerateThumbnails'
    | 'onThumbnailRegenerated'
    | 'saveFrameAsThumbnail'
    | 'clearCustomThumbnail'
  >;
  extractBrowserMetadata(path: string, quad: boolean): Promise<BrowserMetadata>;
  makePlaceholderThumbnail(codec: string): Promise<string>;
  readSettings(): ThumbnailSettings;
}

/** The core, the web view and the settings, read afresh at each run's start. */
export const pageThumbnailEnv: ThumbnailEnv = {
  commands,
  extractBrowserMetadata,
  makePlaceholderThumbnail,
  readSettings: currentThumbnailSettings,
};

/** The placeholder of files that only the external player plays, stored as not custom. */
async function placeholderWay(env: ThumbnailEnv, item: Video, isCustom?: false): Promise<void> {
  const image = await env.makePlaceholderThumbnail('');
  if (image === '') throw new Error('Failed to generate placeholder');
  await env.commands.saveFrameAsThumbnail(item.id, image, isCustom);
}

/** One frame (or four) drawn in the web view, stored as not custom. */
async function frameWay(env: ThumbnailEnv, item: Video, quad: boolean, isCustom?: false): Promise<void> {
  const { base64Thumb } = await env.extractBrowserMetadata(item.videoUrl, quad);
  if (base64Thumb === '') throw new Error('Empty thumbnail data');
  await env.commands.saveFrameAsThumbnail(item.id, base64Thumb, isCustom);
}

/**
 * Bulk regeneration's web-view way: four frames when asked, and when they cannot be drawn one frame,
 * the item's title then joining `fallbackTitles`.
 */
async function webViewWay(env: ThumbnailEnv, item: Video, quad: boolean, fallbackTitles: string[]): Promise<void> {
  if (quad) {
    try {
      await frameWay(env, item, true);
      return;
    } catch (error) {
      console.warn(`Quad canvas failed for ${item.title}, retrying as single frame:`, error);
      if (!fallbackTitles.includes(item.title)) fallbackTitles.push(item.title);
    }
  }
  await frameWay(env, item, false);
}

/**
 * The ffmpeg first try of each item when it is usable, else the web view's (or the placeholder for an
 * item only the external player plays); then the other ways.
 */
async function regenerateOne(
  env: ThumbnailEnv,
  item: Video,
  quad: boolean,
  ffmpegRun: Promise<void> | undefined,
  fallbackTitles: string[],
) {
  // Audio items play in the app and have no automatic picture: they only lose a custom one.
  if (item.mediaType === 'audio') {
    if (item.customThumbnail)
      await env.commands
        .clearCustomThumbnail(item.id)
        .catch((error) => console.error(`Failed to clear thumbnail of ${item.title}:`, error));
    return;
  }
  const withoutFfmpeg = () =>
    item.needsExternalPlayer ? placeholderWay(env, item) : webViewWay(env, item, quad, fallbackTitles);
  try {
    await (ffmpegRun ?? withoutFfmpeg());
  } catch (error) {
    console.error(`Failed to bulk regenerate for ${item.title}:`, error);
    try {
      await withoutFfmpeg();
    } catch (fallbackError) {
      console.error(`Browser fallback failed for ${item.title}:`, fallbackError);
      await placeholderWay(env, item).catch(() => undefined);
    }
  }
}

/** One batch in the core at a time: its events are told from another batch's only by their order. */
let coreBatches: Promise<void> = Promise.resolve();

/**
 * The ffmpeg regeneration of each of `items`, sent to the core as one batch. Each item's promise settles
 * as `regenerate_thumbnail` of that item would answer: when the core tells it settled (it settles them
 * in the order sent), at the latest with the batch's answer; a batch refused as a whole fails every item.
 */
function regenerateInCore(
  env: ThumbnailEnv,
  items: readonly Video[],
  quad: boolean,
  settings: ThumbnailSettings,
): Promise<void>[] {
  const runs = items.map(() => {
    const run = {} as { promise: Promise<void>; resolve(): void; reject(error: unknown): void };
    run.promise = new Promise<void>((resolve, reject) => Object.assign(run, { resolve, reject }));
    // Awaited in turn by the bulk loop; an item's failure is not left unhandled before its turn.
    run.promise.catch(() => undefined);
    return run;
  });
  let next = 0;
  /** Settles the next item: null is success, anything else its error. */
  const settleNext = (error: unknown) => {
    const run = runs[next++];
    if (error === null) run?.resolve();
    else run?.reject(error);
  };
  const send = async () => {
    const stop = env.commands.onThumbnailRegenerated((outcome) => {
      if (outcome.videoId === items[next]?.id) settleNext(outcome.error);
    });
    try {
      const ids = items.map((item) => item.id);
      const outcomes = await env.commands.regenerateThumbnails(
        ids,
        quad,
        settings.ffmpegPath,
        settings.thumbnailQuality,
      );
      while (next < runs.length) {
        const outcome = outcomes[next];
        settleNext(outcome ? outcome.error : 'No answer for this item');
      }
    } catch (error) {
      while (next < runs.length) settleNext(error);
    } finally {
      stop();
    }
  };
  coreBatches = coreBatches.then(send);
  return runs.map((run) => run.promise);
}

/**
 * New thumbnails for `items`, each settled in turn; `onProgress` hears how many are done. Resolves with
 * the titles whose four-frame picture fell back to one frame.
 */
export async function regenerateThumbnails(
  env: ThumbnailEnv,
  items: readonly Video[],
  quad: boolean,
  settings: ThumbnailSettings,
  onProgress: (done: number) => void,
): Promise<string[]> {
  const fallbackTitles: string[] = [];
  const videos = items.filter((item) => item.mediaType !== 'audio');
  const ffmpegRuns = settings.ffmpegPath === undefined ? [] : regenerateInCore(env, videos, quad, settings);
  let video = 0;
  for (const [at, item] of items.entries()) {
    const ffmpegRun = item.mediaType === 'audio' ? undefined : ffmpegRuns[video++];
    await regenerateOne(env, item, quad, ffmpegRun, fallbackTitles);
    onProgress(at + 1);
  }
  return fallbackTitles;
}

/** Gives a video an automatic thumbnail again: true once one of the ways stored one. */
async function restoreAutomaticThumbnail(env: ThumbnailEnv, item: Video): Promise<boolean> {
  const { ffmpegPath, thumbnailQuality, useQuadThumbnail } = env.readSettings();
  const ways = [
    ffmpegPath !== undefined &&
      (() => env.commands.regenerateThumbnail(item.id, useQuadThumbnail, ffmpegPath, thumbnailQuality)),
    () => frameWay(env, item, useQuadThumbnail, false),
    () => placeholderWay(env, item, false),
  ];
  for (const way of ways) {
    if (!way) continue;
    try {
      await way();
      return true;
    } catch {
      // The next way is tried.
    }
  }
  return false;
}

/**
 * Clears an item's custom thumbnail: an audio item just loses it, a video gets an automatic one, or
 * none when no way could draw it. A failure is shown.
 */
export async function clearVideoCustomThumbnail(
  env: ThumbnailEnv & { reloadLibrary(): Promise<void>; renewRefreshKey(): void; alert(message: string): void },
  item: Video,
): Promise<void> {
  try {
    if (item.mediaType === 'audio' || !(await restoreAutomaticThumbnail(env, item))) {
      await env.commands.clearCustomThumbnail(item.id);
    }
    await env.reloadLibrary();
    env.renewRefreshKey();
  } catch (error) {
    reportFailure(messageAlone, error, { show: env.alert });
  }
}

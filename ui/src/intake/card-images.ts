// Stand-ins for the thumbnail and card-image actions of media intake that the shell's
// confirmations and context menu call.

import { messageOf } from '../lib/bridge';
import {
  clearCustomThumbnail,
  clearFolderThumbnail,
  clearTagThumbnail,
  saveFrameAsThumbnail,
  setFolderThumbnail,
  setTagThumbnail,
} from '../lib/commands';
import type { Video } from '../lib/records';
import { currentThumbnailPreset } from '../lib/settings';
import { clipboardImageToWebp, customImageSize } from './canvas-images';

export async function clearTagCardImage(tagId: string, reloadTags: () => Promise<void>): Promise<void> {
  try {
    await clearTagThumbnail(tagId);
    await reloadTags();
  } catch (error) {
    console.error('Failed to clear tag thumbnail:', error);
  }
}

export async function clearFolderCardImage(
  folderPath: string,
  loadFolderThumbnails: () => Promise<void>,
): Promise<void> {
  try {
    await clearFolderThumbnail(folderPath);
    await loadFolderThumbnails();
  } catch (error) {
    console.error('Failed to clear folder thumbnail:', error);
  }
}

/** Stand-in: clears the custom mark; the real action makes a new automatic thumbnail first. */
export async function clearVideoCustomThumbnail(
  video: Video,
  reloadLibrary: () => Promise<void>,
  renewRefreshKey: () => void,
): Promise<void> {
  try {
    await clearCustomThumbnail(video.id);
    await reloadLibrary();
    renewRefreshKey();
  } catch (error) {
    alert(messageOf(error));
  }
}

export async function setTagImageFromClipboard(tagId: string, reloadTags: () => Promise<void>) {
  await setTagThumbnail(tagId, await clipboardImageToWebp(customImageSize));
  await reloadTags();
}

export async function setFolderImageFromClipboard(folderPath: string, reload: () => Promise<void>) {
  await setFolderThumbnail(folderPath, await clipboardImageToWebp(customImageSize));
  await reload();
}

export async function setItemThumbnailFromClipboard(videoId: string, reloadLibrary: () => Promise<void>) {
  const preset = currentThumbnailPreset();
  const image = await clipboardImageToWebp({ width: preset.width, height: preset.height, quality: preset.canvasQuality });
  await saveFrameAsThumbnail(videoId, image, true);
  await reloadLibrary();
}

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
import { bytesToBase64, encodeWebp } from '../lib/webp';

export const customImageSize = { width: 640, height: 360, quality: 0.75 };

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

/** The first image on the clipboard, drawn into a canvas of the given size, as WebP base64. */
async function clipboardImageAsWebp(width: number, height: number, quality: number): Promise<string> {
  const items = await navigator.clipboard.read();
  for (const item of items) {
    const type = item.types.find((t) => t.startsWith('image/'));
    if (!type) continue;
    const bitmap = await createImageBitmap(await item.getType(type));
    const canvas = document.createElement('canvas');
    canvas.width = width;
    canvas.height = height;
    const context = canvas.getContext('2d');
    if (!context) throw new Error('Canvas is not available');
    context.fillStyle = '#000';
    context.fillRect(0, 0, width, height);
    const scale = Math.min(width / bitmap.width, height / bitmap.height);
    const w = bitmap.width * scale;
    const h = bitmap.height * scale;
    context.drawImage(bitmap, (width - w) / 2, (height - h) / 2, w, h);
    return bytesToBase64(await encodeWebp(canvas, quality));
  }
  throw new Error('クリップボードに画像がありません');
}

export async function setTagImageFromClipboard(tagId: string, reloadTags: () => Promise<void>) {
  const { width, height, quality } = customImageSize;
  await setTagThumbnail(tagId, await clipboardImageAsWebp(width, height, quality));
  await reloadTags();
}

export async function setFolderImageFromClipboard(folderPath: string, reload: () => Promise<void>) {
  const { width, height, quality } = customImageSize;
  await setFolderThumbnail(folderPath, await clipboardImageAsWebp(width, height, quality));
  await reload();
}

export async function setItemThumbnailFromClipboard(videoId: string, reloadLibrary: () => Promise<void>) {
  const preset = currentThumbnailPreset();
  const image = await clipboardImageAsWebp(preset.width, preset.height, preset.canvasQuality);
  await saveFrameAsThumbnail(videoId, image, true);
  await reloadLibrary();
}

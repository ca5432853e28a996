// Card images of tags and folders, and an item's thumbnail, taken from the clipboard or an image file,
// and removed again. Each change reloads the list it touched.

import {
  clearFolderThumbnail,
  clearTagThumbnail,
  dialogOpen,
  saveFrameAsThumbnail,
  setFolderThumbnail,
  setTagThumbnail,
} from '../lib/commands';
import { currentThumbnailPreset } from '../lib/settings';
import { clipboardImageToWebp, customImageSize, imageFileToWebp } from '../lib/canvas-images';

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
  const image = await clipboardImageToWebp({
    width: preset.width,
    height: preset.height,
    quality: preset.canvasQuality,
  });
  await saveFrameAsThumbnail(videoId, image, true);
  await reloadLibrary();
}

/** The "Set custom thumbnail" dialog's single filter. */
const imageFilters = [{ name: 'Image', extensions: ['jpg', 'jpeg', 'png', 'webp', 'gif', 'bmp'] }];

/** An image file the user chooses as a tag's or folder's card image; failures are only logged. */
export async function setCardImageFromFile(
  target: { kind: 'tag'; tagId: string } | { kind: 'folder'; folderPath: string },
  reload: () => Promise<void>,
): Promise<void> {
  try {
    const answer = await dialogOpen(undefined, false, false, imageFilters);
    const path = Array.isArray(answer) ? answer[0] : answer;
    if (!path) return;
    const image = await imageFileToWebp(path, customImageSize);
    if (target.kind === 'tag') await setTagThumbnail(target.tagId, image);
    else await setFolderThumbnail(target.folderPath, image);
    await reload();
  } catch (error) {
    console.error(target.kind === 'tag' ? 'Failed to set tag thumbnail:' : 'Failed to set folder thumbnail:', error);
  }
}

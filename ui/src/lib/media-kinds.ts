// The page's media kinds: the same two extension lists as the core's table, in its order. They also
// feed the file dialog's filters and the drop hint's extension line.

import { extensionOf } from './path-names';

export const videoExtensions: readonly string[] = [
  'mp4',
  'm4v',
  'mkv',
  'mov',
  'webm',
  'ts',
  'avi',
  'wmv',
  'flv',
  'asf',
  'vob',
  '3gp',
  '3g2',
  'mpg',
  'mpeg',
  'divx',
  'rm',
  'rmvb',
  'dv',
  'mts',
  'm2ts',
  'ogv',
  'mxf',
  'ifo',
];
export const audioExtensions: readonly string[] = [
  'mp3',
  'wav',
  'flac',
  'ogg',
  'opus',
  'm4a',
  'aac',
  'wma',
  'ape',
  'ac3',
  'dts',
  'amr',
  'ra',
  'aiff',
  'aif',
];

export type MediaKind = 'video' | 'audio';

/**
 * The kind by the file's extension, lower-cased; a bare extension without any dot ("mp3") names its
 * kind too. Unlike the core's rule a file named ".mp4" counts as a video here.
 */
export function mediaKindForPath(path: string): MediaKind | undefined {
  const extension = (extensionOf(path) || path).toLowerCase();
  if (videoExtensions.includes(extension)) return 'video';
  if (audioExtensions.includes(extension)) return 'audio';
  return undefined;
}

const imageExtensions: readonly string[] = ['png', 'jpg', 'jpeg', 'gif', 'webp', 'bmp'];

/** Image files, which a drop sets as a picture rather than registers. */
export function isImagePath(path: string): boolean {
  return imageExtensions.includes(extensionOf(path).toLowerCase());
}

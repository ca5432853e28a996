// The page's media kinds: the same two extension lists as the core's table, in its order. They also
// feed the file dialog's filters and the drop hint's extension line.

export const videoExtensions: readonly string[] = [
  'mp4', 'm4v', 'mkv', 'mov', 'webm', 'ts', 'avi', 'wmv', 'flv', 'asf', 'vob', '3gp',
  '3g2', 'mpg', 'mpeg', 'divx', 'rm', 'rmvb', 'dv', 'mts', 'm2ts', 'ogv', 'mxf', 'ifo',
];
export const audioExtensions: readonly string[] = [
  'mp3', 'wav', 'flac', 'ogg', 'opus', 'm4a', 'aac', 'wma', 'ape', 'ac3', 'dts', 'amr', 'ra', 'aiff', 'aif',
];

export type MediaKind = 'video' | 'audio';

/**
 * The kind by the text after the last dot of the whole path (the whole path without one), lower-cased.
 * Unlike the core's rule a file named ".mp4" counts as a video here; a dot in a folder name gives none.
 */
export function mediaKindForPath(path: string): MediaKind | undefined {
  const extension = path.slice(path.lastIndexOf('.') + 1).toLowerCase();
  if (videoExtensions.includes(extension)) return 'video';
  if (audioExtensions.includes(extension)) return 'audio';
  return undefined;
}

/** The last piece of a path split at "\" and "/", or the whole path when that piece is empty. */
export function displayName(path: string): string {
  const last = path.split(/[\\/]/).pop() ?? '';
  return last === '' ? path : last;
}

/** A name without its last extension: the text before its last dot, or the name when it has none. */
export function withoutExtension(name: string): string {
  const dot = name.lastIndexOf('.');
  return dot === -1 ? name : name.slice(0, dot);
}

/** Image files, which a drop sets as a picture rather than registers. */
export function isImagePath(path: string): boolean {
  return /\.(png|jpe?g|gif|webp|bmp)$/i.test(path);
}

// What the Folders view shows of each folder group.

import { lastPiece } from '../lib/path-names';
import type { Video } from '../lib/records';
import { hasEveryTag } from './current-list';

/**
 * Folders holding an item that passes the tag filter (no tags at all in the no-tag mode); every
 * folder while no tag filter is on. Search, rating and folder filter do not narrow the folders.
 */
export function shownFolders(
  sortedFolders: readonly string[],
  folderGroups: ReadonlyMap<string, readonly Video[]>,
  selectedTags: readonly string[],
  showNoTags: boolean,
): readonly string[] {
  if (selectedTags.length === 0 && !showNoTags) return sortedFolders;
  const passes = (item: Video) => (showNoTags ? item.tags.length === 0 : hasEveryTag(item.tags, selectedTags));
  return sortedFolders.filter((folder) => folderGroups.get(folder)?.some(passes));
}

export function emptyFoldersText(sortedFolders: readonly string[]): string {
  return sortedFolders.length === 0
    ? 'No folders found. Import videos first.'
    : '選択中のタグ条件に一致するフォルダがありません';
}

export function folderDeletionLabel(folder: string, count: number): string {
  return `「${lastPiece(folder)}」フォルダ内の ${count} 本の動画`;
}

export function missingFolderTitle(folder: string): string {
  return `フォルダが見つかりません: ${folder} — クリックで再連携`;
}

/**
 * Whether a folder may be used as a filter: a folder already known missing is not asked about again;
 * otherwise the existence check decides, and its failure counts as missing.
 */
export async function folderIsPresent(
  folder: string,
  missingFolderPaths: ReadonlySet<string>,
  checkPathExists: (path: string) => Promise<boolean>,
): Promise<boolean> {
  if (missingFolderPaths.has(folder)) return false;
  try {
    return await checkPathExists(folder);
  } catch {
    return false;
  }
}

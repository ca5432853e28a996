// Media files in known folders that the library does not hold yet: those of one folder, offered for
// registration, and their number in every folder, shown as badges.

import type * as Commands from '../lib/commands';
import { parentFolderOf } from '../lib/folder-key';
import { reportFailure } from '../lib/message-box';
import { lastPiece } from '../lib/path-names';
import type { Video } from '../lib/records';

/** The new-files dialog's content: one folder and its media files that are not registered. */
export interface NewFilesState {
  folderPath: string;
  folderName: string;
  newFiles: string[];
}

export interface UnregisteredResult {
  folder: string;
  count: number;
}

/**
 * The listed files that no item of the folder has as its file, in the listing's order. Paths are
 * exact text on this system, as the folder key is: "Clip.mp4" beside a registered "clip.mp4" is
 * another file and is offered.
 */
export function newFilesIn(folderPath: string, listed: readonly string[], library: readonly Video[]): string[] {
  const registered = new Set(
    library.filter((item) => parentFolderOf(item.videoUrl) === folderPath).map((item) => item.videoUrl),
  );
  return listed.filter((path) => !registered.has(path));
}

/** The folders with unregistered files, most first; equal counts keep the answer's order. */
export function unregisteredResults(counts: Readonly<Record<string, number>>): UnregisteredResult[] {
  return Object.entries(counts)
    .filter(([, count]) => count > 0)
    .map(([folder, count]) => ({ folder, count }))
    .sort((a, b) => b.count - a.count);
}

export interface NewFilesEnv {
  commands: Pick<typeof Commands, 'listFolderMediaFiles' | 'countUnregisteredPerFolder'>;
  /** The library and the missing folders as they stand when asked. */
  library(): readonly Video[];
  missingFolderPaths(): ReadonlySet<string>;
  alert(message: string): void;
}

/** The new-files dialog's state for a folder, or null when the folder is missing or cannot be read. */
export async function findNewFiles(
  env: NewFilesEnv,
  folderPath: string,
  setChecking: (on: boolean) => void,
): Promise<NewFilesState | null> {
  if (env.missingFolderPaths().has(folderPath)) {
    env.alert(`「${folderPath}」が見つかりません。先に再連携してください。`);
    return null;
  }
  setChecking(true);
  try {
    const listed = await env.commands.listFolderMediaFiles(folderPath);
    return { folderPath, folderName: lastPiece(folderPath), newFiles: newFilesIn(folderPath, listed, env.library()) };
  } catch (error) {
    reportFailure((message) => `フォルダの読み込みに失敗しました。\n${message}`, error, {
      log: 'list_folder_media_files failed',
      show: env.alert,
    });
    return null;
  } finally {
    setChecking(false);
  }
}

/** The unregistered files of every folder that is not missing, or null after a failure (shown). */
export async function countUnregistered(
  env: NewFilesEnv,
  folders: readonly string[],
  setCounting: (on: boolean) => void,
): Promise<Record<string, number> | null> {
  if (folders.length === 0) return null;
  setCounting(true);
  try {
    const missing = env.missingFolderPaths();
    return await env.commands.countUnregisteredPerFolder(folders.filter((folder) => !missing.has(folder)));
  } catch (error) {
    reportFailure((message) => `未登録ファイルのスキャンに失敗しました。\n${message}`, error, {
      log: 'count_unregistered_per_folder failed',
      show: env.alert,
    });
    return null;
  } finally {
    setCounting(false);
  }
}

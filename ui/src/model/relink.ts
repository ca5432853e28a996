// Relinking: pointing an item, or every item below a folder, at files that were moved outside the app.
// The core's refusals of an item's relink carry the two sizes or durations; the user reads them back here.

import type * as Commands from '../lib/commands';
import { formatTime } from '../lib/format';
import { reportFailure } from '../lib/message-box';
import { lastFolderName } from '../lib/path-names';
import type { FileFilter } from '../lib/records';
import { usableFfmpegPath } from '../lib/settings';
import { audioExtensions, videoExtensions } from '../lib/media-kinds';

/** The single filter of the relink file dialog. */
export const relinkFileFilters: readonly FileFilter[] = [
  { name: 'Media', extensions: [...videoExtensions, ...audioExtensions] },
];

/** 1.18 MB（1,234,567 bytes）: two decimals of MiB, then the count grouped as the web view's locale does. */
export function relinkSizeText(bytes: number): string {
  return `${(bytes / 1_048_576).toFixed(2)} MB（${bytes.toLocaleString()} bytes）`;
}

function numbersOf(text: string, pattern: RegExp): [number, number] {
  const match = pattern.exec(text);
  return match ? [Number(match[1]), Number(match[2])] : [0, 0];
}

function mismatchAlert(title: string, [expected, got]: [number, number], show: (value: number) => string): string {
  return [
    title,
    '',
    `元のファイル: ${show(expected)}`,
    `選択したファイル: ${show(got)}`,
    '',
    '元の登録ファイルと同じものを選択してください。',
  ].join('\n');
}

/** The alert for a refused item relink, by the words of the core's message. */
export function relinkVideoFailureText(text: string): string {
  if (text.includes('UNIQUE constraint failed'))
    return '再リンク失敗: 選択したファイルは既に別のメディアとして登録されています。';
  if (text.includes('does not exist')) return '再リンク失敗: 選択したファイルが見つかりません。';
  if (text.includes('size mismatch')) {
    return mismatchAlert(
      '再リンク失敗: ファイルサイズが一致しません。',
      numbersOf(text, /expected (\d+) bytes, got (\d+) bytes/),
      relinkSizeText,
    );
  }
  if (text.includes('duration mismatch')) {
    return mismatchAlert(
      '再リンク失敗: 再生時間が一致しません。',
      numbersOf(text, /expected (\d+) sec, got (\d+) sec/),
      formatTime,
    );
  }
  return `再リンク失敗: ${text}`;
}

export function folderNameMismatchText(oldName: string, newName: string): string {
  return [
    'フォルダ名が一致しないため再連携できません。',
    '',
    `旧: ${oldName}`,
    `新: ${newName}`,
    '',
    '同じ名前のフォルダを選択してください。',
  ].join('\n');
}

export interface RelinkEnv {
  commands: Pick<typeof Commands, 'dialogOpen' | 'relinkVideo' | 'relinkFolder'>;
  reloadLibrary(): Promise<void>;
  loadFolderThumbnails(): Promise<void>;
  alert(message: string): void;
}

/** The chosen path of a one-path dialog, whether it answered the path or a list. */
function chosenPath(answer: string | string[] | null): string | null {
  return (Array.isArray(answer) ? answer[0] : answer) ?? null;
}

/**
 * Points an item at a file the user chooses. Resolves with the new path once the library is
 * reloaded, or null when nothing changed (dialog cancelled, relink refused and shown).
 */
export async function relinkVideo(env: RelinkEnv, videoId: string): Promise<string | null> {
  let newPath: string | null = null;
  try {
    newPath = chosenPath(await env.commands.dialogOpen(undefined, false, false, [...relinkFileFilters]));
    if (newPath === null) return null;
    // Trimmed like every other action's: with blanks around it ffprobe cannot start, and the
    // duration check would be skipped without a word. Without one the key goes out as null.
    await env.commands.relinkVideo(videoId, newPath, usableFfmpegPath() ?? null);
  } catch (error) {
    reportFailure(relinkVideoFailureText, error, { log: 'Failed to relink video:', show: env.alert });
    return null;
  }
  await env.reloadLibrary();
  return newPath;
}

/** Points every item below a folder at the folder of the same name the user chooses. */
export async function relinkFolder(env: RelinkEnv, folderPath: string): Promise<void> {
  const oldName = lastFolderName(folderPath);
  try {
    const newPath = chosenPath(
      await env.commands.dialogOpen(`「${oldName}」の新しい場所を選択 (同じフォルダ名のみ受け付けます)`, false, true),
    );
    if (newPath === null || newPath === folderPath) return;
    const newName = lastFolderName(newPath);
    if (oldName.toLowerCase() !== newName.toLowerCase()) {
      env.alert(folderNameMismatchText(oldName, newName));
      return;
    }
    const count = await env.commands.relinkFolder(folderPath, newPath);
    await env.reloadLibrary();
    await env.loadFolderThumbnails();
    env.alert(`${count} 本の動画のパスを ${newPath} に更新しました`);
  } catch (error) {
    reportFailure('再連携に失敗しました', error, { log: 'relink_folder failed:', show: env.alert });
  }
}

// The library exchange as the settings dialog runs it: tag CSV files, the library archive with the
// bookmarks only the page keeps, and the import that replaces the library. Files are chosen in the
// native dialogs; a cancelled dialog ends the action quietly, and every failure is logged and shown.

import * as commands from '../lib/commands';
import { reportFailure, showMessage } from '../lib/message-box';
import type { DialogAnswer, FileFilter, ImportPreview, PathMapping } from '../lib/records';
import { removeAllBookmarks, removeSetting, storeSetting } from '../lib/settings';
import { collectBookmarkRows, restoreBookmarks } from './bookmark-rows';
import { activeRules } from './path-rules';

const csvFilter: FileFilter[] = [{ name: 'CSV', extensions: ['csv'] }];
const backupFilter: FileFilter[] = [{ name: 'Rkp backup', extensions: ['zip'] }];

const two = (n: number) => String(n).padStart(2, '0');

/** "Rkp_backup_" and the local date as eight digits. */
export function backupFileName(date: Date): string {
  return `Rkp_backup_${date.getFullYear()}${two(date.getMonth() + 1)}${two(date.getDate())}.zip`;
}

function firstPath(answer: DialogAnswer): string | null {
  return Array.isArray(answer) ? (answer[0] ?? null) : answer;
}

const dayMs = 86_400_000;

export interface LastExportLine {
  /** "今日" or "{days} 日前": whole days elapsed, not calendar days. */
  label: string;
  /** The export's local date, year/month/day without zero padding. */
  date: string;
  /** Thirty days or more ago. */
  stale: boolean;
}

/** The backup card's line for the stored export time; null when none is stored or it is no time. */
export function lastExportLine(stored: string | null, now: Date): LastExportLine | null {
  if (stored === null) return null;
  const at = new Date(stored);
  if (Number.isNaN(at.getTime())) return null;
  const days = Math.floor((now.getTime() - at.getTime()) / dayMs);
  return {
    label: days <= 0 ? '今日' : `${days} 日前`,
    date: `${at.getFullYear()}/${at.getMonth() + 1}/${at.getDate()}`,
    stale: days >= 30,
  };
}

export interface ExchangeContext {
  reloadLibrary: () => Promise<unknown>;
  reloadTags: () => Promise<unknown>;
  reloadPlaylists: () => Promise<unknown>;
  loadFolderThumbnails: () => Promise<unknown>;
  /** An archive was chosen and summarised: the import dialog opens on it. */
  showImport: (path: string, preview: ImportPreview) => void;
  setImporting: (importing: boolean) => void;
  /** After the library was replaced: the category order and collapsed groups start again. */
  forgetCategories: () => void;
  /** After the library was replaced: no open item, playlist or filter, both import dialogs closed. */
  leaveReplacedViews: () => void;
  now?: () => Date;
}

export function createExchangeActions(context: ExchangeContext) {
  const now = context.now ?? (() => new Date());

  /**
   * The archive is written: a storage full of bookmarks (its quota is about 5 MB) must not turn that
   * into a reported failure, so a refused write leaves the time for this run only.
   */
  function storeExportTime(stamp: string) {
    try {
      storeSetting('lastExportAt', stamp);
    } catch (error) {
      console.error('Failed to store the last export time:', error);
    }
  }

  async function exportTags() {
    try {
      const path = await commands.dialogSave('タグをCSVに書き出す', csvFilter, 'Rkp_tags.csv');
      if (path === null) return;
      const written = await commands.exportTagsCsv(path);
      showMessage(`${written} 件のタグをエクスポートしました`);
    } catch (error) {
      reportFailure('エクスポートに失敗しました', error, { log: 'Failed to export tags CSV:' });
    }
  }

  async function importTags() {
    try {
      const path = firstPath(await commands.dialogOpen('CSVファイルを選択', false, false, csvFilter));
      if (path === null) return;
      const { added, skipped } = await commands.importTagsCsv(path);
      await context.reloadTags();
      showMessage(`インポート完了: 追加 ${added} 件 / スキップ ${skipped} 件`);
    } catch (error) {
      reportFailure('インポートに失敗しました', error, { log: 'Failed to import tags CSV:' });
    }
  }

  async function exportLibrary() {
    try {
      const path = await commands.dialogSave('バックアップ zip を書き出し', backupFilter, backupFileName(now()));
      if (path === null) return;
      const result = await commands.exportLibrary(path, true, collectBookmarkRows());
      storeExportTime(now().toISOString());
      showMessage(
        [
          'エクスポート完了',
          `動画: ${result.videos}`,
          `タグ: ${result.tags}`,
          `プレイリスト: ${result.playlists}`,
          `サムネ: ${result.thumbnails_copied}`,
          `ブックマーク: ${result.bookmarks}`,
          `出力先: ${result.output_path}`,
        ].join('\n'),
      );
    } catch (error) {
      reportFailure('エクスポートに失敗しました', error, { log: 'Library export failed:' });
    }
  }

  /** Chooses an archive and opens the import dialog on its summary. */
  async function chooseImport() {
    try {
      const path = firstPath(await commands.dialogOpen('バックアップ zip を選択', false, false, backupFilter));
      if (path === null) return;
      context.showImport(path, await commands.previewLibraryImport(path));
    } catch (error) {
      reportFailure('インポートに失敗しました', error, { log: 'Library import failed:' });
    }
  }

  /**
   * Replaces the library with the archive's. Browser storage changes only after the core answered
   * with success; from then on nothing turns the import into a reported failure: bookmark writes
   * are guarded one list at a time and the reloads log their own failures.
   */
  async function importLibrary(sourcePath: string, rules: readonly PathMapping[]) {
    if (sourcePath === '') return;
    context.setImporting(true);
    try {
      let result;
      try {
        result = await commands.importLibrary(sourcePath, activeRules(rules));
      } catch (error) {
        reportFailure('インポートに失敗しました', error, { log: 'Library import failed:' });
        return;
      }
      removeAllBookmarks();
      removeSetting('categoryOrder');
      removeSetting('collapsedCategories');
      context.forgetCategories();
      const bookmarks = restoreBookmarks(result.bookmarks);
      context.leaveReplacedViews();
      await Promise.allSettled([
        context.reloadLibrary(),
        context.reloadTags(),
        context.reloadPlaylists(),
        context.loadFolderThumbnails(),
      ]);
      const lines = [
        'インポート完了 (置き換え)',
        `動画: ${result.videos_added} 件`,
        `タグ: ${result.tags_added} 件`,
        `プレイリスト: ${result.playlists_added} 件`,
        `サムネイル: ${result.thumbnails_copied} 件`,
        `ブックマーク: ${bookmarks.taken} 件`,
      ];
      if (bookmarks.notStored > 0)
        lines.push(`保存できなかったブックマーク: ${bookmarks.notStored} 件 (ブラウザの保存領域が不足しています)`);
      showMessage(lines.join('\n'));
    } finally {
      context.setImporting(false);
    }
  }

  return { exportTags, importTags, exportLibrary, chooseImport, importLibrary };
}

export type ExchangeActions = ReturnType<typeof createExchangeActions>;

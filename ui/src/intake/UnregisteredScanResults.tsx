import { RefreshCw } from 'lucide-react';
import { ClosableDialog } from './ClosableDialog';
import type { UnregisteredResult } from '../model/new-files';
import { layers } from '../lib/layers';
import { lastFolderName } from '../lib/path-names';

export interface UnregisteredScanResultsProps {
  results: readonly UnregisteredResult[];
  onOpenFolder: (folder: string) => void;
  onClose: () => void;
}

/** What the scan of every known folder found: the folders with unregistered files, most first. */
export function UnregisteredScanResults({ results, onOpenFolder, onClose }: UnregisteredScanResultsProps) {
  const total = results.reduce((sum, result) => sum + result.count, 0);
  return (
    <ClosableDialog
      layer={layers.progress}
      label="未登録ファイルのスキャン結果"
      testId="unregistered-scan-results"
      cardClass="flex max-h-[80vh] max-w-lg flex-col overflow-hidden"
      onClose={onClose}
    >
      <div className="flex items-center gap-2 border-b border-surface-hover px-6 py-4">
        <RefreshCw size={20} className="text-accent" />
        <h2 className="text-base font-semibold">未登録ファイルのスキャン結果</h2>
      </div>
      {results.length === 0 ? (
        <p className="px-6 py-8 text-center text-sm text-text-secondary">未登録のファイルはありませんでした。</p>
      ) : (
        <>
          <p className="px-6 pt-4 pb-2 text-sm">
            <strong>{results.length}</strong> 個のフォルダで合計 <strong>{total}</strong>{' '}
            件の未登録ファイルが見つかりました。
          </p>
          <ul className="dialog-scroll min-h-0 flex-1 space-y-1 overflow-y-auto px-4 pb-2">
            {results.map(({ folder, count }) => (
              <li key={folder}>
                <button
                  type="button"
                  title="クリックで取り込み画面を開く"
                  className="flex w-full items-center gap-3 rounded-lg px-2 py-2 text-left hover:bg-surface-hover"
                  onClick={() => {
                    onClose();
                    onOpenFolder(folder);
                  }}
                >
                  <span className="min-w-0 flex-1">
                    <span className="block truncate text-sm font-medium">{lastFolderName(folder) || folder}</span>
                    <span className="block truncate font-mono text-xs text-text-secondary">{folder}</span>
                  </span>
                  <span className="shrink-0 rounded bg-yellow-500 px-1.5 py-0.5 text-xs font-semibold text-black">
                    +{count}
                  </span>
                </button>
              </li>
            ))}
          </ul>
        </>
      )}
      <div className="flex justify-end border-t border-surface-hover px-6 py-4">
        <button
          type="button"
          className="rounded-lg bg-surface-hover px-4 py-2 text-sm hover:opacity-80"
          onClick={onClose}
        >
          閉じる
        </button>
      </div>
    </ClosableDialog>
  );
}

import { Search, Square, SquareCheck } from 'lucide-react';
import { ClosableDialog } from './ClosableDialog';
import { lastPieceAtEitherSlash } from '../lib/path-names';
import type { NewFilesState } from '../model/new-files';
import { layers } from '../lib/layers';

export interface NewFilesDialogProps {
  state: NewFilesState;
  selected: ReadonlySet<string>;
  onToggle: (path: string) => void;
  onSelectAll: (all: boolean) => void;
  onImport: () => void;
  onClose: () => void;
}

/** One folder's media files that the library does not hold, each ticked to be registered. */
export function NewFilesDialog({ state, selected, onToggle, onSelectAll, onImport, onClose }: NewFilesDialogProps) {
  const { newFiles } = state;
  const chosen = newFiles.filter((path) => selected.has(path)).length;
  const allChosen = chosen === newFiles.length;
  const button = 'rounded-lg px-4 py-2 text-sm';
  return (
    <ClosableDialog
      layer={layers.dialog}
      label="新規ファイルの取り込み"
      testId="new-files-dialog"
      cardClass="flex max-h-[80vh] max-w-lg flex-col overflow-hidden"
      onClose={onClose}
    >
      <div className="flex items-start gap-3 border-b border-surface-hover px-6 py-4">
        <Search size={20} className="mt-0.5 shrink-0 text-accent" />
        <div className="min-w-0">
          <h2 className="text-base font-semibold" title={state.folderPath}>
            新規ファイルの取り込み
          </h2>
          <p className="mt-0.5 truncate text-sm text-text-secondary">
            「{state.folderName}」内の未登録メディアファイル
          </p>
        </div>
      </div>
      {newFiles.length === 0 ? (
        <p className="px-6 py-8 text-center text-sm text-text-secondary">
          未登録の新しいメディアファイルはありませんでした。
        </p>
      ) : (
        <>
          <div className="flex items-center justify-between gap-3 px-6 py-2 text-sm">
            <span data-testid="new-files-count">
              {newFiles.length} 件中 <span className="font-semibold text-accent">{chosen} 件</span>を選択
            </span>
            <button
              type="button"
              className="flex items-center gap-1 rounded px-2 py-1 text-text-secondary hover:bg-surface-hover"
              onClick={() => onSelectAll(!allChosen)}
            >
              {allChosen ? <Square size={14} /> : <SquareCheck size={14} />}
              {allChosen ? ' すべて解除' : ' すべて選択'}
            </button>
          </div>
          <ul className="dialog-scroll min-h-0 flex-1 overflow-y-auto px-4 pb-2">
            {newFiles.map((path) => (
              <li key={path}>
                <label
                  title={path}
                  className="flex cursor-pointer items-center gap-3 rounded px-2 py-1.5 text-sm hover:bg-surface-hover"
                >
                  <input
                    type="checkbox"
                    className="accent-accent"
                    checked={selected.has(path)}
                    onChange={() => onToggle(path)}
                  />
                  <span className="truncate">{lastPieceAtEitherSlash(path)}</span>
                </label>
              </li>
            ))}
          </ul>
        </>
      )}
      <div className="flex justify-end gap-3 border-t border-surface-hover px-6 py-4">
        {newFiles.length === 0 ? (
          <button type="button" className={`${button} bg-surface-hover hover:opacity-80`} onClick={onClose}>
            閉じる
          </button>
        ) : (
          <>
            <button type="button" className={`${button} text-text-secondary hover:bg-surface-hover`} onClick={onClose}>
              キャンセル
            </button>
            <button
              type="button"
              className={`${button} bg-accent font-semibold text-white hover:bg-accent-hover disabled:opacity-40`}
              disabled={chosen === 0}
              onClick={onImport}
            >
              取り込む ({chosen})
            </button>
          </>
        )}
      </div>
    </ClosableDialog>
  );
}

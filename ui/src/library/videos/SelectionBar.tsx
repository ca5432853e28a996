import { Loader2, Plus, RefreshCw, Trash2, X } from 'lucide-react';
import type { Tag, Video } from '../../lib/records';
import { allListedSelected, selectionAction, type SelectionModes } from '../../model/selection';

export interface SelectionBarProps extends SelectionModes {
  list: readonly Video[];
  selectedIds: readonly string[];
  bulkTag: Tag | null;
  addingTagIds: ReadonlySet<string>;
  /** The message of a bulk tagging that failed, until the next try or the bar closes. */
  bulkTagError: string | null;
  onSetSelection: (ids: string[]) => void;
  onDelete: () => void;
  onRegenerate: () => void;
  onApplyBulkTag: () => void;
  onClose: () => void;
}

export function SelectionBar(props: SelectionBarProps) {
  const { list, selectedIds, bulkTag, addingTagIds } = props;
  const allSelected = allListedSelected(list, selectedIds);
  const nothing = selectedIds.length === 0;
  const action = selectionAction(props);
  const adding = bulkTag !== null && addingTagIds.has(bulkTag.id);
  const button = 'flex items-center gap-1 rounded-lg px-3 py-1.5 text-sm disabled:opacity-40';

  return (
    <div className="flex shrink-0 flex-wrap items-center gap-3 border-b border-surface-hover px-4 py-2">
      <button
        type="button"
        className={`${button} bg-surface-hover`}
        onClick={() => props.onSetSelection(allSelected ? [] : list.map((video) => video.id))}
      >
        {allSelected ? '全選択解除' : '全選択'}
      </button>
      <span className="text-sm" data-testid="selection-count">
        {selectedIds.length} 本選択中
      </span>
      {action === 'delete' && (
        <button type="button" className={`${button} bg-red-600 text-white`} disabled={nothing} onClick={props.onDelete}>
          <Trash2 size={14} />
          選択したファイルを削除
        </button>
      )}
      {action === 'regenerate' && (
        <button
          type="button"
          className={`${button} bg-accent text-white`}
          disabled={nothing}
          onClick={props.onRegenerate}
        >
          <RefreshCw size={14} />
          選択したファイルのサムネイルを再生成
        </button>
      )}
      {action === 'bulk-tag' && (
        <button
          type="button"
          className={`${button} bg-accent text-white`}
          disabled={nothing || bulkTag === null || adding}
          onClick={props.onApplyBulkTag}
        >
          {adding ? <Loader2 size={14} className="animate-spin" /> : <Plus size={14} />}
          タグ「{bulkTag?.name ?? ''}」を選択ファイルに付与
        </button>
      )}
      {action === 'bulk-tag' && props.bulkTagError !== null && (
        <span role="alert" className="text-sm text-red-500">
          タグの付与に失敗しました: {props.bulkTagError}
        </span>
      )}
      <button type="button" className="ml-auto rounded p-1 hover:bg-surface-hover" onClick={props.onClose}>
        <X size={16} />
      </button>
    </div>
  );
}

import { Folder, List, RefreshCw, X } from 'lucide-react';
import { lastNonEmptyPiece } from '../../lib/path-names';
import type { Playlist } from '../../lib/records';
import type { RatingFilter, SortKey, SortOrder } from '../../model/current-list';
import type { BulkRegenerateProgress } from '../../state/use-intake';

const sortOptions: readonly { key: SortKey; label: string; tooltip: string }[] = [
  { key: 'date', label: 'Date Added', tooltip: '作成日順' },
  { key: 'title', label: 'Name', tooltip: '名前順' },
  { key: 'rating', label: 'Rating', tooltip: '評価順' },
  { key: 'duration', label: 'Duration', tooltip: '再生時間順' },
];

const ratingOptions: readonly { value: RatingFilter; label: string }[] = [
  { value: 'all', label: '★ All' },
  { value: 3, label: '+3' },
  { value: 2, label: '+2' },
  { value: 1, label: '+1' },
  { value: 0, label: '0 (未評価)' },
  { value: -1, label: '-1' },
  { value: -2, label: '-2' },
  { value: -3, label: '-3' },
];

export interface ViewToolbarProps {
  count: number;
  /** The library has not arrived yet: no count is shown, rather than a count of nothing. */
  loading: boolean;
  activePlaylistId: string | null;
  playlists: readonly Playlist[];
  selectedFolder: string | null;
  sortKey: SortKey;
  sortOrder: SortOrder;
  ratingFilter: RatingFilter;
  deleteSelectMode: boolean;
  batchThumbnailMode: boolean;
  bulkRegenerateProgress: BulkRegenerateProgress | null;
  onClearPlaylist: () => void;
  onClearFolder: () => void;
  onSetSortKey: (key: SortKey) => void;
  onSetSortOrder: (order: SortOrder) => void;
  onSetRatingFilter: (filter: RatingFilter) => void;
  onSetDeleteSelectMode: (on: boolean) => void;
  onSetBatchThumbnailMode: (on: boolean) => void;
}

export function ViewToolbar(props: ViewToolbarProps) {
  // Set from the start of a bulk run until a few seconds after its end.
  const progress = props.bulkRegenerateProgress;
  const playlistName = props.playlists.find((p) => p.id === props.activePlaylistId)?.name ?? 'Playlist';
  const folderName = lastNonEmptyPiece(props.selectedFolder ?? '');
  const sortTooltip = sortOptions.find((option) => option.key === props.sortKey)?.tooltip;
  const ratingChosen = props.ratingFilter !== 'all';
  const control = 'rounded-lg border border-surface-hover bg-surface px-3 py-1.5 text-sm';

  return (
    <div className="flex shrink-0 flex-wrap items-center gap-2 px-4 py-3">
      {props.activePlaylistId !== null && (
        <Chip icon={<List size={14} />} label={playlistName} onRemove={props.onClearPlaylist} />
      )}
      {props.selectedFolder !== null && (
        <Chip
          icon={<Folder size={14} />}
          label={folderName}
          tooltip={props.selectedFolder}
          onRemove={props.onClearFolder}
        />
      )}
      {props.loading ? (
        <span className="h-4 w-20 animate-pulse rounded bg-surface-hover" data-testid="item-count-loading" />
      ) : (
        <span className="text-sm text-text-secondary" data-testid="item-count">
          {props.count} videos
        </span>
      )}
      <div className="ml-auto flex flex-wrap items-center gap-2">
        <button
          type="button"
          className={control}
          title="削除するファイルを選択"
          onClick={() => props.onSetDeleteSelectMode(!props.deleteSelectMode)}
        >
          {props.deleteSelectMode ? 'Cancel' : 'Delete Select'}
        </button>
        {props.activePlaylistId === null && (
          <>
            <select
              className={control}
              title={sortTooltip}
              value={props.sortKey}
              onChange={(event) => props.onSetSortKey(event.target.value as SortKey)}
            >
              {sortOptions.map((option) => (
                <option key={option.key} value={option.key} title={option.tooltip}>
                  {option.label}
                </option>
              ))}
            </select>
            <button
              type="button"
              className={control}
              title={props.sortOrder === 'asc' ? '昇順' : '降順'}
              onClick={() => props.onSetSortOrder(props.sortOrder === 'asc' ? 'desc' : 'asc')}
            >
              {props.sortOrder === 'asc' ? 'Asc ↑' : 'Desc ↓'}
            </button>
          </>
        )}
        <select
          className={`${control} ${ratingChosen ? 'border-accent text-accent' : ''}`}
          title="評価フィルター"
          value={String(props.ratingFilter)}
          onChange={(event) => {
            const value = event.target.value;
            props.onSetRatingFilter(value === 'all' ? 'all' : Number(value));
          }}
        >
          {ratingOptions.map((option) => (
            <option key={option.label} value={String(option.value)} title="評価フィルター">
              {option.label}
            </option>
          ))}
        </select>
        <button
          type="button"
          className={`${control} flex items-center gap-1 disabled:opacity-40`}
          title="サムネイル生成"
          disabled={props.count === 0 || progress !== null}
          onClick={() => props.onSetBatchThumbnailMode(!props.batchThumbnailMode)}
        >
          <RefreshCw size={14} className={progress ? 'animate-spin' : ''} />
          {progress ? `${progress.current}/${progress.total}` : props.batchThumbnailMode ? 'Cancel' : 'Batch thumbnail'}
        </button>
      </div>
    </div>
  );
}

function Chip({
  icon,
  label,
  tooltip,
  onRemove,
}: {
  icon: React.ReactNode;
  label: string;
  tooltip?: string;
  onRemove: () => void;
}) {
  return (
    <span className="flex items-center gap-1 rounded-full bg-accent/15 px-3 py-1 text-sm text-accent" title={tooltip}>
      {icon}
      {label}
      <button type="button" onClick={onRemove}>
        <X size={12} />
      </button>
    </span>
  );
}

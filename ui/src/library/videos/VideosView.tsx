import { Search } from 'lucide-react';
import { useCallback, useMemo, useRef, useState, type MouseEvent } from 'react';
import type { Playlist, ScanProgress, Tag, Video } from '../../lib/records';
import type { MediaType, ThumbnailSize } from '../../lib/settings';
import type { RatingFilter, SortKey, SortOrder } from '../current-list';
import type { PendingItemDeletion, PendingThumbnailClear } from '../dialogs/Confirmations';
import type { ContextMenuTarget } from '../dialogs/ItemContextMenu';
import { emptyHint } from './item-display';
import type { ItemEnv } from './item-env';
import { ListHeader } from './ListRow';
import { ScanStrip } from './ScanStrip';
import { SelectionBar } from './SelectionBar';
import { VideoGrid } from './VideoGrid';
import { PlaylistList, VideoList } from './VideoList';
import { ViewToolbar, type BulkRegenerateProgress } from './ViewToolbar';
import './videos.css';

export interface VideosViewProps {
  currentList: readonly Video[];
  /** While the library loads: the head of the list, drawn before the rest arrives; null when there is none. */
  firstCards: readonly Video[] | null;
  /** The item the player was just closed on: the grid draws its row so that it can be ringed. */
  revealItemId: string | null;
  allVideos: readonly Video[];
  mediaType: MediaType;
  thumbnailSize: ThumbnailSize;
  refreshKey: number;
  showHoverPreview: boolean;
  missingVideoIds: ReadonlySet<string>;
  libraryLoading: boolean;
  searchText: string;
  selectedTags: readonly string[];
  activePlaylistId: string | null;
  playlists: readonly Playlist[];
  selectedFolder: string | null;
  ratingFilter: RatingFilter;
  sortKey: SortKey;
  sortOrder: SortOrder;
  addingTagIds: ReadonlySet<string>;
  /** Registration: the scan strip shows while a folder scan runs with a progress record. */
  scanRunning: boolean;
  scanProgress: ScanProgress | null;
  bulkRegenerateProgress: BulkRegenerateProgress | null;
  /** Selection, in the order the ids joined it. */
  selectedIds: readonly string[];
  deleteSelectMode: boolean;
  batchThumbnailMode: boolean;
  bulkTagMode: boolean;
  bulkTag: Tag | null;
  /** The drag state, for the wrappers' rings and hiding. */
  draggedTag: Tag | null;
  draggedVideo: Video | null;
  onSetSortKey: (key: SortKey) => void;
  onSetSortOrder: (order: SortOrder) => void;
  onSetRatingFilter: (filter: RatingFilter) => void;
  /** Clears the active playlist and its order; replaces the history entry with {view: "videos"}. */
  onClearPlaylist: () => void;
  onClearFolder: () => void;
  onToggleSelection: (id: string) => void;
  onSetSelection: (ids: string[]) => void;
  onSetDeleteSelectMode: (on: boolean) => void;
  onSetBatchThumbnailMode: (on: boolean) => void;
  /** Ends all three selection modes, clears `bulkTag`, empties the selection. */
  onCloseSelection: () => void;
  /**
   * `applyBulkTag` of library/videos/selection.ts; a rejection (the core's message) is shown in the
   * selection bar, and the mode and selection stay for another try.
   */
  onApplyBulkTag: () => Promise<void> | void;
  /** Opens the deletion confirmation. */
  onRequestDelete: (deletion: PendingItemDeletion) => void;
  /** Opens the bulk regeneration choice. */
  onRequestRegenerate: () => void;
  /** Item click outside a selection mode: the open-item operation of the player. */
  onOpenItem: (video: Video) => void;
  onContextMenu: (target: ContextMenuTarget) => void;
  onRequestThumbnailClear: (pending: PendingThumbnailClear) => void;
}

export function VideosView(props: VideosViewProps) {
  const { currentList, selectedIds, onToggleSelection, onOpenItem, onContextMenu, onRequestThumbnailClear } = props;
  const scrollRef = useRef<HTMLDivElement>(null);
  const [bulkTagError, setBulkTagError] = useState<string | null>(null);
  const selectionMode = props.deleteSelectMode || props.batchThumbnailMode || props.bulkTagMode;
  const selectedSet = useMemo(() => new Set(selectedIds), [selectedIds]);

  const onItemClick = useCallback(
    (video: Video) => (selectionMode ? onToggleSelection(video.id) : onOpenItem(video)),
    [selectionMode, onToggleSelection, onOpenItem],
  );
  const onItemContextMenu = useCallback(
    (video: Video, event: MouseEvent) => {
      event.preventDefault();
      onContextMenu({ kind: 'video', videoId: video.id, x: event.clientX, y: event.clientY });
    },
    [onContextMenu],
  );
  const onClearCustomThumbnail = useCallback(
    (video: Video) => onRequestThumbnailClear({ kind: 'video', video }),
    [onRequestThumbnailClear],
  );

  const env = useMemo<ItemEnv>(
    () => ({
      showHoverPreview: props.showHoverPreview,
      refreshKey: props.refreshKey,
      acceptsTag: props.draggedTag !== null,
      selectionMode,
      selectedIds: selectedSet,
      missingVideoIds: props.missingVideoIds,
      onItemClick,
      onItemContextMenu,
      onToggleSelection,
      onClearCustomThumbnail,
    }),
    [
      props.showHoverPreview,
      props.refreshKey,
      props.draggedTag,
      selectionMode,
      selectedSet,
      props.missingVideoIds,
      onItemClick,
      onItemContextMenu,
      onToggleSelection,
      onClearCustomThumbnail,
    ],
  );

  const applyBulkTag = () => {
    setBulkTagError(null);
    Promise.resolve(props.onApplyBulkTag()).catch((error: unknown) => setBulkTagError(String(error)));
  };
  const closeSelection = () => {
    setBulkTagError(null);
    props.onCloseSelection();
  };

  const listForm = props.thumbnailSize === 'detail';
  const empty = !props.libraryLoading && currentList.length === 0;
  // The grid draws the first cards while the library loads, the places below them waiting as
  // placeholders; the whole list then takes their place in the same grid.
  const firstCards = props.libraryLoading && !listForm && props.firstCards?.length ? props.firstCards : null;

  return (
    <div className="flex min-h-0 min-w-0 flex-1 flex-col">
      {selectionMode && (
        <SelectionBar
          list={currentList}
          selectedIds={selectedIds}
          deleteSelectMode={props.deleteSelectMode}
          batchThumbnailMode={props.batchThumbnailMode}
          bulkTagMode={props.bulkTagMode}
          bulkTag={props.bulkTag}
          addingTagIds={props.addingTagIds}
          bulkTagError={bulkTagError}
          onSetSelection={props.onSetSelection}
          onDelete={() =>
            props.onRequestDelete({ ids: [...selectedIds], label: `選択された ${selectedIds.length} 本の動画` })
          }
          onRegenerate={props.onRequestRegenerate}
          onApplyBulkTag={applyBulkTag}
          onClose={closeSelection}
        />
      )}
      {props.scanRunning && props.scanProgress && <ScanStrip progress={props.scanProgress} />}
      <ViewToolbar
        count={currentList.length}
        loading={props.libraryLoading}
        activePlaylistId={props.activePlaylistId}
        playlists={props.playlists}
        selectedFolder={props.selectedFolder}
        sortKey={props.sortKey}
        sortOrder={props.sortOrder}
        ratingFilter={props.ratingFilter}
        deleteSelectMode={props.deleteSelectMode}
        batchThumbnailMode={props.batchThumbnailMode}
        bulkRegenerateProgress={props.bulkRegenerateProgress}
        onClearPlaylist={props.onClearPlaylist}
        onClearFolder={props.onClearFolder}
        onSetSortKey={props.onSetSortKey}
        onSetSortOrder={props.onSetSortOrder}
        onSetRatingFilter={props.onSetRatingFilter}
        onSetDeleteSelectMode={props.onSetDeleteSelectMode}
        onSetBatchThumbnailMode={props.onSetBatchThumbnailMode}
      />
      {/* Room above the first row for the ring that marks the item returned to (2 px, 4 px off the card). */}
      <div ref={scrollRef} className="min-h-0 flex-1 overflow-y-auto px-4 pt-1.5 pb-8" data-testid="videos-scroll">
        {props.libraryLoading && !firstCards ? (
          listForm ? (
            <ListPlaceholders />
          ) : (
            <GridPlaceholders />
          )
        ) : empty ? (
          <EmptyMessage searchText={props.searchText} selectedTags={props.selectedTags} />
        ) : listForm ? (
          <>
            <ListHeader mediaType={props.mediaType} selectionMode={selectionMode} />
            {props.activePlaylistId !== null ? (
              <PlaylistList list={currentList} env={env} />
            ) : (
              <VideoList list={currentList} env={env} scrollRef={scrollRef} />
            )}
          </>
        ) : (
          <VideoGrid
            list={firstCards ?? currentList}
            size={props.thumbnailSize}
            env={env}
            scrollRef={scrollRef}
            revealId={props.revealItemId}
          />
        )}
        {firstCards && <GridPlaceholders />}
      </div>
    </div>
  );
}

function EmptyMessage({ searchText, selectedTags }: { searchText: string; selectedTags: readonly string[] }) {
  return (
    <div className="flex w-full flex-col items-center gap-2 py-24 text-text-secondary">
      <Search size={40} />
      <p className="text-lg font-medium text-text-primary">No videos found</p>
      <p className="text-sm">{emptyHint(searchText, selectedTags)}</p>
    </div>
  );
}

function ListPlaceholders() {
  return (
    <div className="flex flex-col gap-2">
      {Array.from({ length: 12 }, (_, at) => (
        <div key={at} className="rk-fade-in flex items-center gap-3 p-2" style={{ animationDelay: `${at * 30}ms` }}>
          <div className="h-11 w-11 animate-pulse rounded bg-surface-hover" />
          <div className="flex flex-1 flex-col gap-2">
            <div className="h-3 w-1/2 animate-pulse rounded bg-surface-hover" />
            <div className="h-3 w-1/3 animate-pulse rounded bg-surface-hover" />
          </div>
        </div>
      ))}
    </div>
  );
}

function GridPlaceholders() {
  return (
    <div className="grid grid-cols-1 gap-x-4 gap-y-8 sm:grid-cols-2 lg:grid-cols-3 xl:grid-cols-4 2xl:grid-cols-5">
      {Array.from({ length: 10 }, (_, at) => (
        <div key={at} className="rk-fade-in" style={{ animationDelay: `${at * 50}ms` }}>
          <div className="aspect-video animate-pulse rounded-xl bg-surface-hover" />
          <div className="mt-3 flex gap-3">
            <div className="h-9 w-9 animate-pulse rounded-full bg-surface-hover" />
            <div className="flex flex-1 flex-col gap-2">
              <div className="h-3 w-3/4 animate-pulse rounded bg-surface-hover" />
              <div className="h-3 w-1/2 animate-pulse rounded bg-surface-hover" />
            </div>
          </div>
        </div>
      ))}
    </div>
  );
}

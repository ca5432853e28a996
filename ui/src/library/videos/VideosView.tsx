import { Search } from 'lucide-react';
import { useCallback, useMemo, useRef, useState, type MouseEvent } from 'react';
import type { Video } from '../../lib/records';
import type { Dialogs } from '../../state/use-dialogs';
import type { Drag } from '../../state/use-drag';
import type { Filters } from '../../state/use-filters';
import type { Intake } from '../../state/use-intake';
import type { Library } from '../../state/use-library';
import type { Lists } from '../../state/use-lists';
import type { Navigation } from '../../state/use-navigation';
import type { Playlists } from '../../state/use-playlists';
import type { Preferences } from '../../state/use-preferences';
import type { Registration } from '../../state/use-registration';
import type { Selection } from '../../state/use-selection';
import { emptyHint } from '../../model/item-display';
import type { ItemEnv } from './item-env';
import { ScanStrip } from './ScanStrip';
import { SelectionBar } from './SelectionBar';
import { VideoGrid } from './VideoGrid';
import { ListForm } from './VideoList';
import { ViewToolbar } from './ViewToolbar';
import './videos.css';

export interface VideosViewProps {
  /** `firstCards`: while the library loads, the head of the list, drawn before the rest arrives. */
  lists: Pick<Lists, 'currentList' | 'firstCards'>;
  library: Pick<Library, 'libraryLoading' | 'missingVideoIds' | 'refreshKey'>;
  preferences: Pick<Preferences, 'mediaType' | 'thumbnailSize' | 'showHoverPreview'>;
  filters: Pick<
    Filters,
    | 'searchText'
    | 'selectedTags'
    | 'selectedFolder'
    | 'setSelectedFolder'
    | 'ratingFilter'
    | 'setRatingFilter'
    | 'sortKey'
    | 'setSortKey'
    | 'sortOrder'
    | 'setSortOrder'
  >;
  playlists: Pick<Playlists, 'activePlaylistId' | 'playlists'>;
  /**
   * The selection, in the order the ids joined it, and its three modes. A rejection of
   * `applySelectedBulkTag` (the core's message) is shown in the selection bar, and the mode and
   * selection stay for another try.
   */
  selection: Pick<
    Selection,
    | 'selectedIds'
    | 'setSelectedIds'
    | 'toggleSelection'
    | 'deleteSelectMode'
    | 'setDeleteSelectMode'
    | 'batchThumbnailMode'
    | 'setBatchThumbnailMode'
    | 'bulkTagMode'
    | 'bulkTag'
    | 'addingTagIds'
    | 'applySelectedBulkTag'
    | 'closeSelection'
  >;
  /** The scan strip shows while a folder scan runs with a progress record. */
  registration: Pick<Registration, 'scanRunning' | 'scanProgress'>;
  intake: Pick<Intake, 'bulkRegenerateProgress' | 'openBulkDialog'>;
  /** A dragged tag makes every item a drop target. */
  drag: Pick<Drag, 'draggedTag'>;
  /**
   * `returningTo`: the item the player was just closed on, whose grid row is drawn so that it can be
   * ringed. An item click outside a selection mode opens the item.
   */
  navigation: Pick<Navigation, 'returningTo' | 'openMedia' | 'clearPlaylist'>;
  dialogs: Pick<Dialogs, 'requestItemDeletion' | 'requestThumbnailClear' | 'openContextMenu'>;
}

export function VideosView(props: VideosViewProps) {
  const { lists, library, preferences, filters, selection } = props;
  const { currentList } = lists;
  const { selectedIds, toggleSelection } = selection;
  const { openMedia } = props.navigation;
  const { openContextMenu, requestThumbnailClear } = props.dialogs;
  const scrollRef = useRef<HTMLDivElement>(null);
  const [bulkTagError, setBulkTagError] = useState<string | null>(null);
  const selectionMode = selection.deleteSelectMode || selection.batchThumbnailMode || selection.bulkTagMode;
  const selectedSet = useMemo(() => new Set(selectedIds), [selectedIds]);

  const onItemClick = useCallback(
    (video: Video) => (selectionMode ? toggleSelection(video.id) : void openMedia(video)),
    [selectionMode, toggleSelection, openMedia],
  );
  const onItemContextMenu = useCallback(
    (video: Video, event: MouseEvent) => {
      event.preventDefault();
      openContextMenu({ kind: 'video', videoId: video.id, x: event.clientX, y: event.clientY });
    },
    [openContextMenu],
  );
  const onClearCustomThumbnail = useCallback(
    (video: Video) => requestThumbnailClear({ kind: 'video', video }),
    [requestThumbnailClear],
  );

  const { showHoverPreview } = preferences;
  const { refreshKey, missingVideoIds } = library;
  const acceptsTag = props.drag.draggedTag !== null;
  const env = useMemo<ItemEnv>(
    () => ({
      showHoverPreview,
      refreshKey,
      acceptsTag,
      selectionMode,
      selectedIds: selectedSet,
      missingVideoIds,
      onItemClick,
      onItemContextMenu,
      onToggleSelection: toggleSelection,
      onClearCustomThumbnail,
    }),
    [
      showHoverPreview,
      refreshKey,
      acceptsTag,
      selectionMode,
      selectedSet,
      missingVideoIds,
      onItemClick,
      onItemContextMenu,
      toggleSelection,
      onClearCustomThumbnail,
    ],
  );

  const applyBulkTag = () => {
    setBulkTagError(null);
    Promise.resolve(selection.applySelectedBulkTag()).catch((error: unknown) => setBulkTagError(String(error)));
  };
  const closeSelection = () => {
    setBulkTagError(null);
    selection.closeSelection();
  };

  const listForm = preferences.thumbnailSize === 'detail';
  const loading = library.libraryLoading;
  const empty = !loading && currentList.length === 0;
  // The grid draws the first cards while the library loads, the places below them waiting as
  // placeholders; the whole list then takes their place in the same grid.
  const firstCards = loading && !listForm && lists.firstCards?.length ? lists.firstCards : null;
  const { activePlaylistId } = props.playlists;
  const { scanRunning, scanProgress } = props.registration;

  return (
    <div className="flex min-h-0 min-w-0 flex-1 flex-col">
      {selectionMode && (
        <SelectionBar
          list={currentList}
          selectedIds={selectedIds}
          deleteSelectMode={selection.deleteSelectMode}
          batchThumbnailMode={selection.batchThumbnailMode}
          bulkTagMode={selection.bulkTagMode}
          bulkTag={selection.bulkTag}
          addingTagIds={selection.addingTagIds}
          bulkTagError={bulkTagError}
          onSetSelection={selection.setSelectedIds}
          onDelete={() =>
            props.dialogs.requestItemDeletion({
              ids: [...selectedIds],
              label: `選択された ${selectedIds.length} 本の動画`,
            })
          }
          onRegenerate={props.intake.openBulkDialog}
          onApplyBulkTag={applyBulkTag}
          onClose={closeSelection}
        />
      )}
      {scanRunning && scanProgress && <ScanStrip progress={scanProgress} />}
      <ViewToolbar
        count={currentList.length}
        loading={loading}
        activePlaylistId={activePlaylistId}
        playlists={props.playlists.playlists}
        selectedFolder={filters.selectedFolder}
        sortKey={filters.sortKey}
        sortOrder={filters.sortOrder}
        ratingFilter={filters.ratingFilter}
        deleteSelectMode={selection.deleteSelectMode}
        batchThumbnailMode={selection.batchThumbnailMode}
        bulkRegenerateProgress={props.intake.bulkRegenerateProgress}
        onClearPlaylist={props.navigation.clearPlaylist}
        onClearFolder={() => filters.setSelectedFolder(null)}
        onSetSortKey={filters.setSortKey}
        onSetSortOrder={filters.setSortOrder}
        onSetRatingFilter={filters.setRatingFilter}
        onSetDeleteSelectMode={selection.setDeleteSelectMode}
        onSetBatchThumbnailMode={selection.setBatchThumbnailMode}
      />
      {/* Room above the first row for the ring that marks the item returned to (2 px, 4 px off the card). */}
      <div ref={scrollRef} className="min-h-0 flex-1 overflow-y-auto px-4 pt-1.5 pb-8" data-testid="videos-scroll">
        {loading && !firstCards ? (
          listForm ? (
            <ListPlaceholders />
          ) : (
            <GridPlaceholders />
          )
        ) : empty ? (
          <EmptyMessage searchText={filters.searchText} selectedTags={filters.selectedTags} />
        ) : listForm ? (
          <ListForm
            list={currentList}
            env={env}
            scrollRef={scrollRef}
            mediaType={preferences.mediaType}
            playlist={activePlaylistId !== null}
          />
        ) : (
          <VideoGrid
            list={firstCards ?? currentList}
            size={preferences.thumbnailSize}
            env={env}
            scrollRef={scrollRef}
            revealId={props.navigation.returningTo}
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

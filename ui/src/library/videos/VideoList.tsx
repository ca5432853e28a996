import { SortableContext, verticalListSortingStrategy } from '@dnd-kit/sortable';
import { useVirtualizer } from '@tanstack/react-virtual';
import { useMemo, useRef, type ReactNode, type RefObject } from 'react';
import type { Video } from '../../lib/records';
import type { MediaType } from '../../lib/settings';
import { useInnerWidth } from '../../lib/use-inner-width';
import { dragIds } from '../dnd/drag-ids';
import { DraggableListRow, SortablePlaylistItem } from './DraggableItems';
import type { ItemEnv } from './item-env';
import { missingTooltip, SelectionCheckbox } from './ItemBadges';
import { listColumns, type ListColumns } from './list-columns';
import { ListHeader } from './ListRow';

/** Every row has this height, so the list places rows without measuring them. */
const rowHeight = 52;
/** Rows are drawn for 400 px above and below the visible area. */
const overscanRows = Math.ceil(400 / rowHeight);

/** The header and the rows, their columns laid out for the header's width, which is the rows' too. */
export function ListForm({
  list,
  env,
  scrollRef,
  mediaType,
  playlist,
}: {
  list: readonly Video[];
  env: ItemEnv;
  scrollRef: RefObject<HTMLElement | null>;
  mediaType: MediaType;
  /** The shown playlist: its rows are sorted by dragging. */
  playlist: boolean;
}) {
  const headerRef = useRef<HTMLDivElement>(null);
  const width = useInnerWidth(headerRef);
  const { showHoverPreview } = env;
  const columns = useMemo(() => listColumns(width, mediaType, showHoverPreview), [width, mediaType, showHoverPreview]);
  return (
    <>
      <ListHeader ref={headerRef} mediaType={mediaType} columns={columns} selectionMode={env.selectionMode} />
      {playlist ? (
        <PlaylistList list={list} env={env} columns={columns} />
      ) : (
        <VideoList list={list} env={env} columns={columns} scrollRef={scrollRef} />
      )}
    </>
  );
}

function VideoList({
  list,
  env,
  columns,
  scrollRef,
}: {
  list: readonly Video[];
  env: ItemEnv;
  columns: ListColumns;
  scrollRef: RefObject<HTMLElement | null>;
}) {
  const listRef = useRef<HTMLDivElement>(null);
  const virtualizer = useVirtualizer({
    count: list.length,
    getScrollElement: () => scrollRef.current,
    estimateSize: () => rowHeight,
    getItemKey: (index) => list[index]?.id ?? index,
    overscan: overscanRows,
    scrollMargin: listRef.current?.offsetTop ?? 0,
  });
  return (
    <div ref={listRef} className="relative w-full" style={{ height: virtualizer.getTotalSize() }}>
      {virtualizer.getVirtualItems().map((row) => {
        const video = list[row.index];
        if (!video) return null;
        return (
          <div
            key={row.key}
            className="absolute left-0 top-0 w-full hover:z-10"
            style={{ height: rowHeight, transform: `translateY(${row.start - virtualizer.options.scrollMargin}px)` }}
          >
            <RowEntry video={video} env={env}>
              <DraggableListRow
                video={video}
                columns={columns}
                onClick={env.onItemClick}
                showHoverPreview={env.showHoverPreview}
                refreshKey={env.refreshKey}
                onContextMenu={env.onItemContextMenu}
                acceptsTag={env.acceptsTag}
                missing={env.missingVideoIds.has(video.id)}
              />
            </RowEntry>
          </div>
        );
      })}
    </div>
  );
}

/** The shown playlist, every row drawn, in an order the user drags into shape. */
function PlaylistList({ list, env, columns }: { list: readonly Video[]; env: ItemEnv; columns: ListColumns }) {
  const ids = useMemo(() => list.map((video) => dragIds.playlistItem(video.id)), [list]);
  return (
    <SortableContext items={ids} strategy={verticalListSortingStrategy}>
      {list.map((video) => (
        <RowEntry key={video.id} video={video} env={env}>
          <SortablePlaylistItem
            video={video}
            columns={columns}
            onClick={env.onItemClick}
            showHoverPreview={env.showHoverPreview}
            refreshKey={env.refreshKey}
            onContextMenu={env.onItemContextMenu}
            missing={env.missingVideoIds.has(video.id)}
          />
        </RowEntry>
      ))}
    </SortableContext>
  );
}

function RowEntry({ video, env, children }: { video: Video; env: ItemEnv; children: ReactNode }) {
  const missing = env.missingVideoIds.has(video.id);
  const selected = env.selectedIds.has(video.id);
  return (
    <div
      id={`video-container-${video.id}`}
      data-list-item
      title={missing ? missingTooltip : undefined}
      className={`flex items-center gap-2 rounded-lg ${env.selectionMode && selected ? 'bg-accent/10' : ''}`}
    >
      {env.selectionMode && (
        <SelectionCheckbox selected={selected} missing={missing} onToggle={() => env.onToggleSelection(video.id)} />
      )}
      {children}
    </div>
  );
}

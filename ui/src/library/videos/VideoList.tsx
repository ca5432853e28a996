import { SortableContext, verticalListSortingStrategy } from '@dnd-kit/sortable';
import { useVirtualizer } from '@tanstack/react-virtual';
import { useMemo, useRef, type ReactNode, type RefObject } from 'react';
import type { Video } from '../../lib/records';
import { dragIds } from '../dnd/drag-ids';
import { DraggableListRow, SortablePlaylistItem } from './DraggableItems';
import type { ItemEnv } from './item-env';
import { missingTooltip, SelectionCheckbox } from './ItemBadges';

/** Every row has this height, so the list places rows without measuring them. */
const rowHeight = 52;
/** Rows are drawn for 400 px above and below the visible area. */
const overscanRows = Math.ceil(400 / rowHeight);

export function VideoList({
  list,
  env,
  scrollRef,
}: {
  list: readonly Video[];
  env: ItemEnv;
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
export function PlaylistList({ list, env }: { list: readonly Video[]; env: ItemEnv }) {
  const ids = useMemo(() => list.map((video) => dragIds.playlistItem(video.id)), [list]);
  return (
    <SortableContext items={ids} strategy={verticalListSortingStrategy}>
      {list.map((video) => (
        <RowEntry key={video.id} video={video} env={env}>
          <SortablePlaylistItem
            video={video}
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

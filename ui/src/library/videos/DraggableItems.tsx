// Cards and rows as the drag context sees them: each is dragged whole, and takes a dragged tag.

import { useDraggable, useDroppable } from '@dnd-kit/core';
import { useSortable } from '@dnd-kit/sortable';
import { CSS } from '@dnd-kit/utilities';
import { memo, useState, type MouseEvent, type ReactNode } from 'react';
import type { Video } from '../../lib/records';
import { dragIds } from '../dnd/drag-ids';
import { ListRow, type ListRowProps } from './ListRow';
import { VideoCard, type VideoCardProps } from './VideoCard';

export interface DraggableItemProps {
  video: Video;
  onClick: (video: Video) => void;
  showHoverPreview: boolean;
  refreshKey: number;
  onContextMenu: (video: Video, event: MouseEvent) => void;
  /** A tag is being dragged, so the item is a drop target. */
  acceptsTag: boolean;
}

function useItemDrag(video: Video, acceptsTag: boolean) {
  const id = dragIds.video(video.id);
  const drag = useDraggable({ id, data: { type: 'video-card', videoId: video.id } });
  const drop = useDroppable({ id, data: { videoId: video.id }, disabled: !acceptsTag });
  const setRef = (element: HTMLElement | null) => {
    drag.setNodeRef(element);
    drop.setNodeRef(element);
  };
  return { drag, tagOver: acceptsTag && drop.isOver, setRef };
}

function TagDropVeil() {
  return (
    <div className="pointer-events-none absolute inset-0 flex items-center justify-center rounded-xl bg-accent/15 text-sm font-semibold text-accent">
      タグを追加
    </div>
  );
}

function useHover() {
  const [hovered, setHovered] = useState(false);
  return { hovered, onMouseEnter: () => setHovered(true), onMouseLeave: () => setHovered(false) };
}

export const DraggableVideoCard = memo(function DraggableVideoCard({
  video,
  onClick,
  showHoverPreview,
  refreshKey,
  onContextMenu,
  acceptsTag,
  onClearCustomThumbnail,
  missing,
  selected,
  onToggleSelection,
}: DraggableItemProps & Pick<VideoCardProps, 'onClearCustomThumbnail' | 'missing' | 'selected' | 'onToggleSelection'>) {
  const { drag, tagOver, setRef } = useItemDrag(video, acceptsTag);
  const { hovered, ...hoverHandlers } = useHover();
  return (
    <div
      ref={setRef}
      {...drag.attributes}
      {...drag.listeners}
      {...hoverHandlers}
      data-video-drop={video.id}
      className={`relative cursor-pointer touch-none rounded-xl outline-none transition-transform ${
        drag.isDragging ? 'opacity-0' : ''
      } ${tagOver ? 'scale-[1.02] ring-4 ring-accent ring-offset-4 ring-offset-background' : ''}`}
      onClick={() => onClick(video)}
      onContextMenu={(event) => onContextMenu(video, event)}
    >
      <VideoCard
        video={video}
        showHoverPreview={showHoverPreview}
        refreshKey={refreshKey}
        forceHover={hovered}
        onClearCustomThumbnail={onClearCustomThumbnail}
        missing={missing}
        selected={selected}
        onToggleSelection={onToggleSelection}
      />
      {tagOver && <TagDropVeil />}
    </div>
  );
});

export const DraggableListRow = memo(function DraggableListRow({
  video,
  columns,
  onClick,
  showHoverPreview,
  refreshKey,
  onContextMenu,
  acceptsTag,
  missing,
}: DraggableItemProps & Pick<ListRowProps, 'columns'> & { missing: boolean }) {
  const { drag, tagOver, setRef } = useItemDrag(video, acceptsTag);
  const { hovered, ...hoverHandlers } = useHover();
  return (
    <RowShell
      setRef={setRef}
      video={video}
      onClick={onClick}
      onContextMenu={onContextMenu}
      className={`${drag.isDragging ? 'opacity-0' : ''} ${tagOver ? 'ring-2 ring-accent' : ''}`}
      handlers={{ ...drag.attributes, ...drag.listeners, ...hoverHandlers }}
    >
      <ListRow
        video={video}
        columns={columns}
        showHoverPreview={showHoverPreview}
        refreshKey={refreshKey}
        forceHover={hovered}
        missing={missing}
      />
      {tagOver && <TagDropVeil />}
    </RowShell>
  );
});

/** A row of the shown playlist: sorted by dragging, and a target for a dragged tag. */
export const SortablePlaylistItem = memo(function SortablePlaylistItem({
  video,
  columns,
  onClick,
  showHoverPreview,
  refreshKey,
  onContextMenu,
  missing,
}: Omit<DraggableItemProps, 'acceptsTag'> & Pick<ListRowProps, 'columns'> & { missing: boolean }) {
  const sortable = useSortable({
    id: dragIds.playlistItem(video.id),
    data: { type: 'playlist-item', videoId: video.id },
  });
  const { hovered, ...hoverHandlers } = useHover();
  return (
    <RowShell
      setRef={sortable.setNodeRef}
      video={video}
      onClick={onClick}
      onContextMenu={onContextMenu}
      className={sortable.isDragging ? 'z-20 bg-surface opacity-40 ring-2 ring-accent' : ''}
      style={{ transform: CSS.Translate.toString(sortable.transform), transition: sortable.transition }}
      handlers={{ ...sortable.attributes, ...sortable.listeners, ...hoverHandlers }}
    >
      <ListRow
        video={video}
        columns={columns}
        showHoverPreview={showHoverPreview}
        refreshKey={refreshKey}
        forceHover={hovered}
        missing={missing}
      />
    </RowShell>
  );
});

function RowShell({
  setRef,
  video,
  onClick,
  onContextMenu,
  className,
  style,
  handlers,
  children,
}: {
  setRef: (element: HTMLElement | null) => void;
  video: Video;
  onClick: (video: Video) => void;
  onContextMenu: (video: Video, event: MouseEvent) => void;
  className: string;
  style?: React.CSSProperties;
  handlers: object;
  children: ReactNode;
}) {
  return (
    <div
      ref={setRef}
      {...handlers}
      data-video-drop={video.id}
      style={style}
      className={`relative flex-1 cursor-pointer touch-none rounded-lg outline-none ${className}`}
      onClick={() => onClick(video)}
      onContextMenu={(event) => onContextMenu(video, event)}
    >
      {children}
    </div>
  );
}

// The one drag context of the page: sidebar tags and categories, cards, rows, playlist rows,
// sidebar playlists and the player's panel all meet here, and the drop decides the command.

import {
  DndContext,
  DragOverlay,
  PointerSensor,
  pointerWithin,
  useSensor,
  useSensors,
  type DragEndEvent,
  type DragOverEvent,
  type DragStartEvent,
  type DropAnimation,
} from '@dnd-kit/core';
import { CSS } from '@dnd-kit/utilities';
import { useRef, type ReactNode } from 'react';
import {
  addTagToVideo,
  addVideoToPlaylist,
  reorderPlaylistVideos,
} from '../../lib/commands';
import type { Tag, Video } from '../../lib/records';
import { VideoCard } from '../videos/VideoCard';
import { parseDragId } from './drag-ids';
import { acceptsDrop, dropAction, type DropAction } from './drop-rules';

/** The drag context that spans the whole page. */
export interface LibraryDndProps {
  children: ReactNode;
  allVideos: readonly Video[];
  openVideo: Video | null;
  activePlaylistId: string | null;
  playlistVideoIds: readonly string[];
  categoryOrder: readonly string[];
  draggedTag: Tag | null;
  draggedVideo: Video | null;
  dragOverValid: boolean;
  onDraggedTagChange: (tag: Tag | null) => void;
  onDraggedVideoChange: (video: Video | null) => void;
  onDragOverValidChange: (valid: boolean) => void;
  /** Stores the order under rkp_category_order too. */
  onCategoryOrderChange: (order: string[]) => void;
  onPlaylistVideoIdsChange: (ids: string[]) => void;
  loadPlaylistVideos: (playlistId: string) => Promise<void>;
  reloadPlaylists: () => Promise<void>;
  reloadLibrary: () => Promise<void>;
  /** Appends a tag to the open item's tags (after a tag dropped on it was added). */
  onOpenVideoTagAdded: (tag: Tag) => void;
}

/** Drag data of a sidebar tag row. */
export interface TagDragData extends Tag {
  type: 'tag';
}

const acceptedDrop: DropAnimation = {
  duration: 250,
  easing: 'ease-out',
  keyframes: ({ transform }) => [
    { opacity: 1, transform: CSS.Transform.toString(transform.initial) },
    { opacity: 0, transform: CSS.Transform.toString({ ...transform.initial, scaleX: 0.1, scaleY: 0.1 }) },
  ],
};
const returningDrop: DropAnimation = { duration: 250, easing: 'ease-out' };

export function LibraryDnd(props: LibraryDndProps) {
  // Handlers read the latest props through a ref, so the context is not rebuilt on every render.
  const latest = useRef(props);
  latest.current = props;

  // A press becomes a drag after 5 px; a shorter press stays a click.
  const sensors = useSensors(useSensor(PointerSensor, { activationConstraint: { distance: 5 } }));

  const clearDrag = () => {
    latest.current.onDraggedTagChange(null);
    latest.current.onDraggedVideoChange(null);
  };

  const handleDragStart = ({ active }: DragStartEvent) => {
    const p = latest.current;
    p.onDragOverValidChange(false);
    const dragged = parseDragId(active.id);
    if (dragged?.kind === 'tag') {
      p.onDraggedTagChange((active.data.current as TagDragData | undefined) ?? null);
    } else if (dragged?.kind === 'video') {
      p.onDraggedVideoChange(p.allVideos.find((video) => video.id === dragged.id) ?? null);
    }
  };

  const handleDragOver = ({ active, over }: DragOverEvent) => {
    latest.current.onDragOverValidChange(acceptsDrop(active.id, over?.id ?? null));
  };

  const handleDragEnd = ({ active, over }: DragEndEvent) => {
    const p = latest.current;
    const draggedTag = (active.data.current as TagDragData | undefined) ?? null;
    clearDrag();
    const action = dropAction(active.id, over?.id ?? null, {
      categoryOrder: p.categoryOrder,
      activePlaylistId: p.activePlaylistId,
      playlistVideoIds: p.playlistVideoIds,
      allVideos: p.allVideos,
      draggedTag: draggedTag?.type === 'tag' ? tagOf(draggedTag) : null,
    });
    if (action) void runDrop(action, () => latest.current);
  };

  return (
    <DndContext
      sensors={sensors}
      collisionDetection={pointerWithin}
      onDragStart={handleDragStart}
      onDragOver={handleDragOver}
      onDragEnd={handleDragEnd}
      onDragCancel={clearDrag}
    >
      {props.children}
      <DragOverlay dropAnimation={props.dragOverValid ? acceptedDrop : returningDrop}>
        <DragPreview draggedTag={props.draggedTag} draggedVideo={props.draggedVideo} />
      </DragOverlay>
    </DndContext>
  );
}

function tagOf({ id, name, category, representativeThumbnail }: TagDragData): Tag {
  return { id, name, category, representativeThumbnail };
}

function DragPreview({ draggedTag, draggedVideo }: Pick<LibraryDndProps, 'draggedTag' | 'draggedVideo'>) {
  if (draggedTag) {
    return (
      <div className="inline-flex scale-105 items-center gap-2 rounded-full bg-surface px-3 py-1.5 text-sm opacity-90 shadow-lg">
        <span className="h-2 w-2 rounded-full bg-accent" />
        {draggedTag.name}
      </div>
    );
  }
  if (draggedVideo) {
    return (
      <div className="pointer-events-none w-48 scale-90 opacity-40">
        <VideoCard video={draggedVideo} showHoverPreview={false} />
      </div>
    );
  }
  // Categories and playlist rows follow the pointer themselves.
  return null;
}

/** Sends the drop's command; only the playlist order is shown before the core answers. */
async function runDrop(action: DropAction, current: () => LibraryDndProps): Promise<void> {
  const p = current();
  switch (action.kind) {
    case 'reorder-categories':
      p.onCategoryOrderChange(action.order);
      return;
    case 'reorder-playlist':
      p.onPlaylistVideoIdsChange(action.order);
      try {
        await reorderPlaylistVideos(action.playlistId, action.order);
      } catch (error) {
        console.error('Failed to persist playlist reorder:', error);
        await p.loadPlaylistVideos(action.playlistId);
      }
      return;
    case 'add-to-playlist':
      try {
        await addVideoToPlaylist(action.playlistId, action.videoId);
        if (action.playlistId === p.activePlaylistId) await p.loadPlaylistVideos(action.playlistId);
        await p.reloadPlaylists();
      } catch (error) {
        console.error('Failed to add video to playlist via drag:', error);
      }
      return;
    case 'tag-item':
      try {
        await addTagToVideo(action.videoId, action.tag.id);
        await p.reloadLibrary();
        if (current().openVideo?.id === action.videoId) p.onOpenVideoTagAdded(action.tag);
      } catch (error) {
        console.error('Failed to add tag', error);
      }
      return;
  }
}

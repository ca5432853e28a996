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
import { useRef, useState, type ReactNode } from 'react';
import { addTagToVideo, addVideoToPlaylist, reorderPlaylistVideos } from '../../lib/commands';
import type { Tag, Video } from '../../lib/records';
import type { Drag } from '../../state/use-drag';
import type { Library } from '../../state/use-library';
import type { Navigation } from '../../state/use-navigation';
import type { Playlists } from '../../state/use-playlists';
import type { Tags } from '../../state/use-tags';
import { VideoCard } from '../videos/VideoCard';
import { parseDragId } from './drag-ids';
import { DragRunning } from './drag-running';
import { acceptsDrop, dropAction, type DropAction } from './drop-rules';

/** The drag context that spans the whole page. */
export interface LibraryDndProps {
  children: ReactNode;
  /** The drag state: the dragged tag or item, and whether the place under the pointer takes it. */
  drag: Drag;
  library: Pick<Library, 'allVideos' | 'reloadLibrary'>;
  /** `updateOpenVideo`: a tag dropped on the open item joins its tags once added. */
  navigation: Pick<Navigation, 'openVideo' | 'updateOpenVideo'>;
  playlists: Pick<
    Playlists,
    'activePlaylistId' | 'playlistVideoIds' | 'setPlaylistVideoIds' | 'loadPlaylistVideos' | 'reloadPlaylists'
  >;
  /** `reorderCategories` stores the order under rkp_category_order too. */
  tags: Pick<Tags, 'categoryOrder' | 'reorderCategories'>;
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

  const [dragRunning, setDragRunning] = useState(false);

  const clearDrag = () => {
    setDragRunning(false);
    latest.current.drag.setDraggedTag(null);
    latest.current.drag.setDraggedVideo(null);
  };

  const handleDragStart = ({ active }: DragStartEvent) => {
    const { drag, library } = latest.current;
    setDragRunning(true);
    drag.setDragOverValid(false);
    const dragged = parseDragId(active.id);
    if (dragged?.kind === 'tag') {
      drag.setDraggedTag((active.data.current as TagDragData | undefined) ?? null);
    } else if (dragged?.kind === 'video') {
      drag.setDraggedVideo(library.allVideos.find((video) => video.id === dragged.id) ?? null);
    }
  };

  const handleDragOver = ({ active, over }: DragOverEvent) => {
    latest.current.drag.setDragOverValid(acceptsDrop(active.id, over?.id ?? null));
  };

  const handleDragEnd = ({ active, over }: DragEndEvent) => {
    const { tags, playlists, library } = latest.current;
    const draggedTag = (active.data.current as TagDragData | undefined) ?? null;
    clearDrag();
    const action = dropAction(active.id, over?.id ?? null, {
      categoryOrder: tags.categoryOrder,
      activePlaylistId: playlists.activePlaylistId,
      playlistVideoIds: playlists.playlistVideoIds,
      allVideos: library.allVideos,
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
      <DragRunning.Provider value={dragRunning}>{props.children}</DragRunning.Provider>
      <DragOverlay dropAnimation={props.drag.dragOverValid ? acceptedDrop : returningDrop}>
        <DragPreview draggedTag={props.drag.draggedTag} draggedVideo={props.drag.draggedVideo} />
      </DragOverlay>
    </DndContext>
  );
}

function tagOf({ id, name, category, representativeThumbnail }: TagDragData): Tag {
  return { id, name, category, representativeThumbnail };
}

const withTag = (tag: Tag) => (video: Video | null) => (video ? { ...video, tags: [...video.tags, tag] } : video);

function DragPreview({ draggedTag, draggedVideo }: Pick<Drag, 'draggedTag' | 'draggedVideo'>) {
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
  const { tags, playlists, library } = current();
  switch (action.kind) {
    case 'reorder-categories':
      tags.reorderCategories(action.order);
      return;
    case 'reorder-playlist':
      playlists.setPlaylistVideoIds(action.order);
      try {
        await reorderPlaylistVideos(action.playlistId, action.order);
      } catch (error) {
        console.error('Failed to persist playlist reorder:', error);
        await playlists.loadPlaylistVideos(action.playlistId);
      }
      return;
    case 'add-to-playlist':
      try {
        await addVideoToPlaylist(action.playlistId, action.videoId);
        if (action.playlistId === playlists.activePlaylistId) await playlists.loadPlaylistVideos(action.playlistId);
        await playlists.reloadPlaylists();
      } catch (error) {
        console.error('Failed to add video to playlist via drag:', error);
      }
      return;
    case 'tag-item':
      try {
        await addTagToVideo(action.videoId, action.tag.id);
        await library.reloadLibrary();
        const { navigation } = current();
        if (navigation.openVideo?.id === action.videoId) navigation.updateOpenVideo(withTag(action.tag));
      } catch (error) {
        console.error('Failed to add tag', error);
      }
      return;
  }
}

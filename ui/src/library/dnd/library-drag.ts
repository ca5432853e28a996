// The drag identities of the sidebar and the player, so every part of the page registers its
// draggables and targets with ids and data that the drop rules understand.

import { useDraggable, useDroppable } from '@dnd-kit/core';
import { useSortable } from '@dnd-kit/sortable';
import type { Tag } from '../../lib/records';
import { dragIds } from './drag-ids';

/** A sidebar tag row, dragged whole onto items. */
export function useTagDrag(tag: Tag) {
  return useDraggable({ id: dragIds.tag(tag.id), data: { ...tag, type: 'tag' } });
}

/** A sidebar playlist row, taking dragged cards and rows. */
export function usePlaylistDrop(playlistId: string) {
  return useDroppable({ id: dragIds.playlistDrop(playlistId), data: { playlistId, type: 'playlist-drop' } });
}

/** A sidebar category box in the sortable list of `categorySortIds`. */
export function useCategorySort(name: string) {
  return useSortable({ id: dragIds.category(name), data: { type: 'category' } });
}

export function categorySortIds(categoryOrder: readonly string[]): string[] {
  return categoryOrder.map(dragIds.category);
}

/** The player's information panel, taking a dragged tag for the open item. */
export function usePlayerDrop(videoId: string) {
  return useDroppable({ id: dragIds.videoPlayer(videoId), data: { videoId } });
}

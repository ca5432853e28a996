// What a drag over a target means and what a drop does, decided from the two drag ids alone.

import type { Tag, Video } from '../../lib/records';
import { parseDragId, type DragRef } from './drag-ids';

/** Item ids that a target stands for: cards, rows, playlist rows and the player's panel. */
function itemOf(target: DragRef | null): string | null {
  if (!target) return null;
  return target.kind === 'video' || target.kind === 'playlist-item' || target.kind === 'video-player'
    ? target.id
    : null;
}

export function acceptsDrop(activeId: string | number, overId: string | number | null): boolean {
  const active = parseDragId(activeId);
  const over = overId === null ? null : parseDragId(overId);
  if (!active || !over) return false;
  switch (active.kind) {
    case 'video':
      return over.kind === 'playlist-drop';
    case 'tag':
      return itemOf(over) !== null;
    case 'category':
      return over.kind === 'category';
    default:
      return false;
  }
}

/** A copy of the list with the entry at `from` taken out and put in at `to`. */
export function moveEntry<T>(list: readonly T[], from: number, to: number): T[] {
  const moved = [...list];
  const [entry] = moved.splice(from, 1);
  if (entry !== undefined) moved.splice(to, 0, entry);
  return moved;
}

export type DropAction =
  | { kind: 'reorder-categories'; order: string[] }
  | { kind: 'reorder-playlist'; playlistId: string; order: string[] }
  | { kind: 'add-to-playlist'; playlistId: string; videoId: string }
  | { kind: 'tag-item'; videoId: string; tag: Tag };

export interface DropContext {
  categoryOrder: readonly string[];
  activePlaylistId: string | null;
  /** The active playlist's whole order, also the entries that filters hide. */
  playlistVideoIds: readonly string[];
  allVideos: readonly Video[];
  draggedTag: Tag | null;
}

function reorder(order: readonly string[], from: string, to: string): string[] | null {
  const fromIndex = order.indexOf(from);
  const toIndex = order.indexOf(to);
  if (from === to || fromIndex < 0 || toIndex < 0) return null;
  return moveEntry(order, fromIndex, toIndex);
}

/** The change a drop asks for, or null when it changes nothing. */
export function dropAction(
  activeId: string | number,
  overId: string | number | null,
  context: DropContext,
): DropAction | null {
  const active = parseDragId(activeId);
  const over = overId === null ? null : parseDragId(overId);
  if (!active || !over) return null;

  if (active.kind === 'category') {
    if (over.kind !== 'category') return null;
    const order = reorder(context.categoryOrder, active.id, over.id);
    return order ? { kind: 'reorder-categories', order } : null;
  }
  if (active.kind === 'playlist-item') {
    if (context.activePlaylistId === null || over.kind !== 'playlist-item') return null;
    const order = reorder(context.playlistVideoIds, active.id, over.id);
    return order ? { kind: 'reorder-playlist', playlistId: context.activePlaylistId, order } : null;
  }
  if (active.kind === 'video' && over.kind === 'playlist-drop') {
    return { kind: 'add-to-playlist', playlistId: over.id, videoId: active.id };
  }
  const videoId = itemOf(over);
  if (active.kind === 'tag' && videoId !== null && context.draggedTag) {
    const tag = context.draggedTag;
    const video = context.allVideos.find((item) => item.id === videoId);
    if (video?.tags.some((carried) => carried.id === tag.id)) return null;
    return { kind: 'tag-item', videoId, tag };
  }
  return null;
}

// Every draggable and drop target of the library shares one drag context, so each id carries the
// kind of thing it names as a prefix. A category is named by the user: without the prefix a category
// called like another element's id would be taken for that element.

export type DragKind = 'category' | 'tag' | 'video' | 'playlist-item' | 'playlist-drop' | 'video-player';

const kinds: readonly DragKind[] = ['category', 'tag', 'video', 'playlist-item', 'playlist-drop', 'video-player'];

export interface DragRef {
  kind: DragKind;
  /** The category name, tag id, item id or playlist id the element stands for. */
  id: string;
}

export function dragId(kind: DragKind, id: string): string {
  return `${kind}:${id}`;
}

/** The kind and id of a drag id, or null for an id this page did not make. */
export function parseDragId(value: string | number): DragRef | null {
  const text = String(value);
  const colon = text.indexOf(':');
  if (colon < 0) return null;
  const kind = text.slice(0, colon) as DragKind;
  return kinds.includes(kind) ? { kind, id: text.slice(colon + 1) } : null;
}

export const dragIds = {
  category: (name: string) => dragId('category', name),
  tag: (tagId: string) => dragId('tag', tagId),
  /** A card or list row: dragged to a playlist, and a target for a dragged tag. */
  video: (videoId: string) => dragId('video', videoId),
  playlistItem: (videoId: string) => dragId('playlist-item', videoId),
  playlistDrop: (playlistId: string) => dragId('playlist-drop', playlistId),
  videoPlayer: (videoId: string) => dragId('video-player', videoId),
};

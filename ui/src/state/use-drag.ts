// What is being dragged inside the page, for the views' rings and hiding; the drag context
// (LibraryDnd) sets it.

import { useState } from 'react';
import type { Tag, Video } from '../lib/records';

export type Drag = ReturnType<typeof useDrag>;

export function useDrag() {
  const [draggedTag, setDraggedTag] = useState<Tag | null>(null);
  const [draggedVideo, setDraggedVideo] = useState<Video | null>(null);
  const [dragOverValid, setDragOverValid] = useState(false);
  return { draggedTag, setDraggedTag, draggedVideo, setDraggedVideo, dragOverValid, setDragOverValid };
}

import type { MouseEvent } from 'react';
import type { Video } from '../../lib/records';

/** What every card and row of one view shares; one object so rows stay memoised. */
export interface ItemEnv {
  showHoverPreview: boolean;
  refreshKey: number;
  acceptsTag: boolean;
  selectionMode: boolean;
  selectedIds: ReadonlySet<string>;
  missingVideoIds: ReadonlySet<string>;
  onItemClick: (video: Video) => void;
  onItemContextMenu: (video: Video, event: MouseEvent) => void;
  onToggleSelection: (id: string) => void;
  onClearCustomThumbnail: (video: Video) => void;
}

// Selection modes of the Videos view: which action the selection bar offers and how the bulk tag
// mode gives its tag to the chosen items.

import type { Tag, Video } from '../lib/records';

export interface SelectionModes {
  deleteSelectMode: boolean;
  batchThumbnailMode: boolean;
  bulkTagMode: boolean;
}

export type SelectionAction = 'delete' | 'regenerate' | 'bulk-tag';

/** With several modes on, delete wins over batch thumbnail, which wins over bulk tag. */
export function selectionAction(modes: SelectionModes): SelectionAction | null {
  if (modes.deleteSelectMode) return 'delete';
  if (modes.batchThumbnailMode) return 'regenerate';
  if (modes.bulkTagMode) return 'bulk-tag';
  return null;
}

/** Every listed item is selected; ids outside the list still count toward the selection. */
export function allListedSelected(list: readonly Video[], selectedIds: readonly string[]): boolean {
  return selectedIds.length === list.length;
}

/** Selected items of the list that lack the tag, in list order. */
export function itemsNeedingTag(list: readonly Video[], selectedIds: readonly string[], tagId: string): string[] {
  const selected = new Set(selectedIds);
  return list
    .filter((video) => selected.has(video.id) && !video.tags.some((tag) => tag.id === tagId))
    .map((video) => video.id);
}

export interface BulkTagSteps {
  markAdding: (tagId: string, adding: boolean) => void;
  sendBulkAdd: (tagId: string, videoIds: string[]) => Promise<unknown>;
  /** Ends the bulk tag mode, clears its tag and empties the selection. */
  endBulkTagMode: () => void;
  reloadLibrary: () => Promise<void>;
}

/**
 * Gives the bulk tag to the selected items of the list. A failed call keeps the mode and the
 * selection so the user can try again, and rejects with the core's message for the view to show.
 */
export async function applyBulkTag(
  bulkTag: Tag | null,
  selectedIds: readonly string[],
  list: readonly Video[],
  steps: BulkTagSteps,
): Promise<void> {
  if (!bulkTag || selectedIds.length === 0) return;
  const videoIds = itemsNeedingTag(list, selectedIds, bulkTag.id);
  steps.markAdding(bulkTag.id, true);
  try {
    if (videoIds.length > 0) await steps.sendBulkAdd(bulkTag.id, videoIds);
  } finally {
    steps.markAdding(bulkTag.id, false);
  }
  steps.endBulkTagMode();
  await steps.reloadLibrary();
}

// The selection of the Videos view and its three modes (delete, batch thumbnail, bulk tag), and
// the tags on their way to items.

import { useCallback, useMemo, useState } from 'react';
import * as commands from '../lib/commands';
import { noIds, withMember } from '../lib/collections';
import type { Tag, Video } from '../lib/records';
import { applyBulkTag } from '../model/selection';
import type { Setter } from './state';

export type Selection = ReturnType<typeof useSelection>;

export function useSelection(currentList: readonly Video[], reloadLibrary: () => Promise<void>) {
  const [selectedIds, setSelectedIds] = useState<readonly string[]>(noIds);
  const [deleteSelectMode, setDeleteSelectMode] = useState(false);
  const [batchThumbnailMode, setBatchThumbnailMode] = useState(false);
  const [bulkTagMode, setBulkTagMode] = useState(false);
  const [bulkTag, setBulkTag] = useState<Tag | null>(null);
  const [addingTagIds, setAddingTagIds] = useState<ReadonlySet<string>>(new Set<string>());

  const edits = useMemo(
    () =>
      selectionEdits({
        setSelectedIds,
        setDeleteSelectMode,
        setBatchThumbnailMode,
        setBulkTagMode,
        setBulkTag,
        setAddingTagIds,
      }),
    [],
  );

  const { markAdding, endBulkTagMode } = edits;
  const applySelectedBulkTag = useCallback(
    () =>
      applyBulkTag(bulkTag, selectedIds, currentList, {
        markAdding,
        sendBulkAdd: commands.bulkAddTagToVideos,
        endBulkTagMode,
        reloadLibrary,
      }),
    [bulkTag, selectedIds, currentList, reloadLibrary, markAdding, endBulkTagMode],
  );

  return {
    selectedIds,
    setSelectedIds,
    deleteSelectMode,
    batchThumbnailMode,
    bulkTagMode,
    bulkTag,
    addingTagIds,
    applySelectedBulkTag,
    ...edits,
  };
}

interface SelectionSetters {
  setSelectedIds: Setter<readonly string[]>;
  setDeleteSelectMode: Setter<boolean>;
  setBatchThumbnailMode: Setter<boolean>;
  setBulkTagMode: Setter<boolean>;
  setBulkTag: Setter<Tag | null>;
  setAddingTagIds: Setter<ReadonlySet<string>>;
}

/** Every change of a mode empties the selection; the delete and batch modes exclude each other. */
export function selectionEdits(set: SelectionSetters) {
  return {
    toggleSelection(id: string) {
      set.setSelectedIds((ids) => (ids.includes(id) ? ids.filter((i) => i !== id) : [...ids, id]));
    },
    setDeleteSelectMode(on: boolean) {
      set.setDeleteSelectMode(on);
      if (on) set.setBatchThumbnailMode(false);
      set.setSelectedIds(noIds);
    },
    setBatchThumbnailMode(on: boolean) {
      set.setBatchThumbnailMode(on);
      if (on) set.setDeleteSelectMode(false);
      set.setSelectedIds(noIds);
    },
    /** Another view: the delete and batch modes end, the bulk tag mode stays. */
    endViewModes() {
      set.setDeleteSelectMode(false);
      set.setBatchThumbnailMode(false);
      set.setSelectedIds(noIds);
    },
    /** After the selected items were deleted. */
    endDeleteMode() {
      set.setSelectedIds(noIds);
      set.setDeleteSelectMode(false);
    },
    /** The sidebar's add button while no item is open: the tag goes to the items selected next. */
    startBulkTag(tag: Tag) {
      set.setDeleteSelectMode(false);
      set.setBatchThumbnailMode(false);
      set.setSelectedIds(noIds);
      set.setBulkTag(tag);
      set.setBulkTagMode(true);
    },
    endBulkTagMode() {
      set.setBulkTagMode(false);
      set.setBulkTag(null);
      set.setSelectedIds(noIds);
    },
    closeSelection() {
      set.setDeleteSelectMode(false);
      set.setBatchThumbnailMode(false);
      set.setBulkTagMode(false);
      set.setBulkTag(null);
      set.setSelectedIds(noIds);
    },
    /** A tag being added shows its spinner in the sidebar and refuses a second add meanwhile. */
    markAdding(tagId: string, adding: boolean) {
      set.setAddingTagIds((ids) => withMember(ids, tagId, adding));
    },
  };
}

// The dialogs and menus the root view shows over the views: the one waiting confirmation, the
// item context menu, the tag editor and the start-up warnings.

import { useCallback, useEffect, useState } from 'react';
import { noIds, withMember } from '../lib/collections';
import type { Playlist, Video } from '../lib/records';

export type Dialogs = ReturnType<typeof useDialogs>;

/** What the thumbnail-clearing confirmation clears. */
export type PendingThumbnailClear =
  | { kind: 'video'; video: Video }
  | { kind: 'tag'; tagId: string; displayName: string }
  | { kind: 'folder'; folderPath: string };

/** Items waiting for the deletion confirmation, with the label the dialog names them by. */
export interface PendingItemDeletion {
  ids: string[];
  label: string;
}

export interface PendingTagDeletion {
  id: string;
  name: string;
  count: number;
}

export interface PendingCategoryDeletion {
  category: string;
  tagCount: number;
}

/** The one confirmation that may wait for an answer, with what it would act on. */
export type Confirmation =
  | { kind: 'tag-deletion'; tag: PendingTagDeletion }
  | { kind: 'category-deletion'; category: PendingCategoryDeletion }
  | { kind: 'playlist-deletion'; playlist: Playlist }
  | { kind: 'item-deletion'; items: PendingItemDeletion }
  | { kind: 'thumbnail-clear'; thumbnail: PendingThumbnailClear };

/** The open item context menu: what was right-clicked and where (viewport pixels). */
export type ContextMenuTarget =
  | { kind: 'video'; videoId: string; x: number; y: number }
  | { kind: 'tag'; tagId: string; x: number; y: number }
  | { kind: 'folder'; folderPath: string; x: number; y: number };

/** The item whose tags the editor shows, and which of its category sections are open. */
export interface TagEditorState {
  itemId: string;
  openCategories: ReadonlySet<string>;
}

export function useDialogs() {
  const [confirmation, setConfirmation] = useState<Confirmation | null>(null);
  const [contextMenu, setContextMenu] = useState<ContextMenuTarget | null>(null);
  const [tagEditor, setTagEditor] = useState<TagEditorState | null>(null);
  const [startupWarnings, setStartupWarnings] = useState<readonly string[]>(noIds);

  // The web view's own context menu never appears; the page shows its own.
  useEffect(() => {
    const suppress = (event: MouseEvent) => event.preventDefault();
    document.addEventListener('contextmenu', suppress);
    return () => document.removeEventListener('contextmenu', suppress);
  }, []);

  const closeConfirmation = useCallback(() => setConfirmation(null), []);
  const requestItemDeletion = useCallback(
    (items: PendingItemDeletion) => setConfirmation({ kind: 'item-deletion', items }),
    [],
  );
  const requestThumbnailClear = useCallback(
    (thumbnail: PendingThumbnailClear) => setConfirmation({ kind: 'thumbnail-clear', thumbnail }),
    [],
  );

  const closeContextMenu = useCallback(() => setContextMenu(null), []);

  const openTagEditor = useCallback((itemId: string) => setTagEditor({ itemId, openCategories: new Set() }), []);
  const toggleTagEditorCategory = useCallback(
    (category: string) =>
      setTagEditor(
        (editor) =>
          editor && {
            ...editor,
            openCategories: withMember(editor.openCategories, category, !editor.openCategories.has(category)),
          },
      ),
    [],
  );
  const closeTagEditor = useCallback(() => setTagEditor(null), []);

  const acknowledgeStartupWarnings = useCallback(() => setStartupWarnings(noIds), []);

  return {
    confirmation,
    askToConfirm: setConfirmation,
    closeConfirmation,
    requestItemDeletion,
    requestThumbnailClear,
    contextMenu,
    openContextMenu: setContextMenu,
    closeContextMenu,
    tagEditor,
    openTagEditor,
    toggleTagEditorCategory,
    closeTagEditor,
    startupWarnings,
    showStartupWarnings: setStartupWarnings,
    acknowledgeStartupWarnings,
  };
}

/**
 * The item the tag editor shows: the open item or the audio bar's, which carry the edits made
 * through them at once, else the library's.
 */
export function tagEditorItem(
  editor: TagEditorState | null,
  openVideo: Video | null,
  audioItem: Video | null,
  allVideos: readonly Video[],
): Video | null {
  if (!editor) return null;
  const { itemId } = editor;
  if (openVideo?.id === itemId) return openVideo;
  if (audioItem?.id === itemId) return audioItem;
  return allVideos.find((video) => video.id === itemId) ?? null;
}

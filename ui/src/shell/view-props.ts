// Prop types of the views that the root view (App.tsx) mounts. The root view holds every piece of
// state; the views receive values and callbacks. A view that needs a further prop adds it here and
// wires it in App.tsx with a small edit.

import type { ReactNode } from 'react';
import type { Playlist, ScanProgress, Tag, Video } from '../lib/records';
import type { MediaType, ThumbnailSize } from '../lib/settings';
import type { RatingFilter, SortKey, SortOrder } from './current-list';

export type View = 'videos' | 'categories' | 'folders';

/** The open item context menu: what was right-clicked and where (viewport pixels). */
export type ContextMenuTarget =
  | { kind: 'video'; videoId: string; x: number; y: number }
  | { kind: 'tag'; tagId: string; x: number; y: number }
  | { kind: 'folder'; folderPath: string; x: number; y: number };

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

export interface BulkRegenerateProgress {
  current: number;
  total: number;
}

export interface HeaderProps {
  currentView: View;
  openVideo: Video | null;
  mediaType: MediaType;
  searchText: string;
  thumbnailSize: ThumbnailSize;
  theme: string;
  scanRunning: boolean;
  addRunning: boolean;
  onGoHome: () => void;
  onSetMediaType: (mediaType: MediaType) => void;
  onSearchTextChange: (text: string) => void;
  onSetThumbnailSize: (size: ThumbnailSize) => void;
  onScanFolder: () => void;
  onAddFiles: () => void;
  onToggleTheme: () => void;
  onOpenSettings: () => void;
}

export interface SidebarProps {
  /** `currentList`. */
  videos: readonly Video[];
  tags: readonly Tag[];
  showNoTags: boolean;
  selectedTags: readonly string[];
  currentView: View;
  activePlaylistId: string | null;
  mediaType: MediaType;
  playlists: readonly Playlist[];
  /** Per playlist, its count for the current media type. */
  playlistCounts: Readonly<Record<string, number>>;
  /** Per tag id, the items of the current media type that carry it (absent means 0). */
  tagCounts: ReadonlyMap<string, number>;
  categoryOrder: readonly string[];
  collapsedCategories: ReadonlySet<string>;
  addingTagIds: ReadonlySet<string>;
  onNavigate: (view: View) => void;
  onToggleShowNoTags: (on: boolean) => void;
  onToggleTag: (name: string) => void;
  onToggleCollapse: (category: string) => void;
  onAddTag: (tag: Tag) => void;
  onCreateTag: (name: string, category: string) => void;
  onCreateCategory: (name: string) => void;
  onDeleteTag: (tagId: string) => void;
  onRenameTag: (tagId: string, newName: string) => void;
  onDeleteCategory: (category: string) => void;
  onRenameCategory: (oldCategory: string, newName: string) => void;
  onCreatePlaylist: (name: string) => void;
  onDeletePlaylist: (playlistId: string) => void;
  onRenamePlaylist: (playlistId: string, newName: string) => void;
  onSelectPlaylist: (playlistId: string) => void;
}

/** The chip bar of selected tag names, shown above every view while tags are selected. */
export interface FilterChipBarProps {
  selectedTags: readonly string[];
  onClearTags: () => void;
  onRemoveTag: (name: string) => void;
}

export interface VideosViewProps {
  currentList: readonly Video[];
  allVideos: readonly Video[];
  mediaType: MediaType;
  thumbnailSize: ThumbnailSize;
  refreshKey: number;
  showHoverPreview: boolean;
  missingVideoIds: ReadonlySet<string>;
  libraryLoading: boolean;
  searchText: string;
  selectedTags: readonly string[];
  activePlaylistId: string | null;
  playlists: readonly Playlist[];
  selectedFolder: string | null;
  ratingFilter: RatingFilter;
  sortKey: SortKey;
  sortOrder: SortOrder;
  addingTagIds: ReadonlySet<string>;
  /** Registration: the scan strip shows while a folder scan runs with a progress record. */
  scanRunning: boolean;
  scanProgress: ScanProgress | null;
  bulkRegenerateProgress: BulkRegenerateProgress | null;
  /** Selection, in the order the ids joined it. */
  selectedIds: readonly string[];
  deleteSelectMode: boolean;
  batchThumbnailMode: boolean;
  bulkTagMode: boolean;
  bulkTag: Tag | null;
  /** The drag state, for the wrappers' rings and hiding. */
  draggedTag: Tag | null;
  draggedVideo: Video | null;
  onSetSortKey: (key: SortKey) => void;
  onSetSortOrder: (order: SortOrder) => void;
  onSetRatingFilter: (filter: RatingFilter) => void;
  /** Clears the active playlist and its order; replaces the history entry with {view: "videos"}. */
  onClearPlaylist: () => void;
  onClearFolder: () => void;
  onToggleSelection: (id: string) => void;
  onSetSelection: (ids: string[]) => void;
  onSetDeleteSelectMode: (on: boolean) => void;
  onSetBatchThumbnailMode: (on: boolean) => void;
  /** Ends all three selection modes, clears `bulkTag`, empties the selection. */
  onCloseSelection: () => void;
  /**
   * `applyBulkTag` of shell/videos/selection.ts; a rejection (the core's message) is shown in the
   * selection bar, and the mode and selection stay for another try.
   */
  onApplyBulkTag: () => Promise<void> | void;
  /** Opens the deletion confirmation. */
  onRequestDelete: (deletion: PendingItemDeletion) => void;
  /** Opens the bulk regeneration choice. */
  onRequestRegenerate: () => void;
  /** Item click outside a selection mode: the open-item operation of the player. */
  onOpenItem: (video: Video) => void;
  onContextMenu: (target: ContextMenuTarget) => void;
  onRequestThumbnailClear: (pending: PendingThumbnailClear) => void;
}

export interface CategoriesViewProps {
  tags: readonly Tag[];
  categoryOrder: readonly string[];
  selectedTags: readonly string[];
  showNoTags: boolean;
  currentList: readonly Video[];
  itemsByTag: ReadonlyMap<string, readonly Video[]>;
  thumbnailSize: ThumbnailSize;
  refreshKey: number;
  selectedCategory: string | null;
  /** The tag whose tile was last used to filter, for the return highlight. */
  lastOpenedTagId: string | null;
  onSelectCategory: (category: string) => void;
  /** Tag click: adds the name to the filter, shows the Videos view, pushes {view: "videos"}. */
  onOpenTag: (tag: Tag) => void;
  onSetCardImage: (tag: Tag) => void;
  onDeleteTag: (tagId: string) => void;
  onContextMenu: (target: ContextMenuTarget) => void;
  onRequestThumbnailClear: (pending: PendingThumbnailClear) => void;
}

export interface FoldersViewProps {
  folderGroups: ReadonlyMap<string, readonly Video[]>;
  sortedFolders: readonly string[];
  /** The tag filter narrows the folders shown; search, rating and folder filter do not. */
  selectedTags: readonly string[];
  showNoTags: boolean;
  folderThumbnails: Readonly<Record<string, string>>;
  missingFolderPaths: ReadonlySet<string>;
  mediaType: MediaType;
  thumbnailSize: ThumbnailSize;
  refreshKey: number;
  lastOpenedFolder: string | null;
  unregisteredCounts: Readonly<Record<string, number>>;
  unregisteredScanRunning: boolean;
  /** Folder click: checks the folder, sets the folder filter, shows the Videos view. */
  onOpenFolder: (folder: string) => void;
  onSetCardImage: (folder: string) => void;
  onRequestDelete: (deletion: PendingItemDeletion) => void;
  onOpenFolderNewFiles: (folder: string) => void;
  onScanUnregistered: () => void;
  onRelinkFolder: (folder: string) => void;
  onContextMenu: (target: ContextMenuTarget) => void;
  onRequestThumbnailClear: (pending: PendingThumbnailClear) => void;
}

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

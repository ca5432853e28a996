// Records as the core sends them. Absent optional values arrive as null, never as a missing key.

export interface Tag {
  id: string;
  name: string;
  category: string;
  representativeThumbnail: string | null;
}

export interface Video {
  id: string;
  title: string;
  /** Whole seconds. */
  duration: number;
  /** Thumbnail file path as stored (empty when there is none). */
  thumbnailUrl: string;
  /** Absolute path of the media file. */
  videoUrl: string;
  tags: Tag[];
  /** -3 to 3, 0 meaning unrated. */
  rating: number;
  /** RFC 3339 in UTC with "+00:00". */
  createdAt: string;
  /** "WIDTHxHEIGHT". */
  resolution: string | null;
  fileSize: number | null;
  /** "video" or "audio" for every registered record. */
  mediaType: string;
  artist: string | null;
  album: string | null;
  /** Resume position in seconds; null when the stored value is not finite. */
  lastPosition: number | null;
  needsExternalPlayer: boolean;
  customThumbnail: boolean;
}

export interface Playlist {
  id: string;
  name: string;
  createdAt: string;
}

export interface DuplicateCandidate {
  existingId: string;
  existingTitle: string;
  duration: number;
  fileSize: number;
}

export interface MissingPaths {
  missing_video_ids: string[];
  missing_folder_paths: string[];
}

export interface PlaylistCounts {
  video: number;
  audio: number;
}

/** Added ids, already registered titles, unsupported file names, HEVC titles, failed-thumbnail titles. */
export type AddVideoFilesResult = [string[], string[], string[], string[], string[]];

/** Added ids, already registered titles, an always empty list, left-out HEVC titles. */
export type ScanDirectoryResult = [string[], string[], string[], string[]];

export interface DroppedPaths {
  supported: string[];
  unsupported: string[];
}

/** Duration in whole seconds and resolution text. */
export type RefreshedMetadata = [number, string];

/** One record of a bulk thumbnail regeneration: its thumbnail's path, or the error its own regeneration gave. */
export interface RegenerationOutcome {
  videoId: string;
  path: string | null;
  error: string | null;
}

export interface ScanProgress {
  /** Counts from 1. */
  current: number;
  total: number;
  /** File name without extension. */
  file: string;
  /** The core sends "adding" and "thumbnail"; the page's own steps may have no stage. */
  stage?: 'scanning' | 'adding' | 'thumbnail';
}

/** Where a drag is over the window, in physical pixels: divide by the device pixel ratio. */
export interface DropPosition {
  x: number;
  y: number;
}

/** Files dragged from outside the app, once their paths are known, and the same when dropped. */
export interface DroppedFiles {
  paths: string[];
  position: DropPosition;
}

export interface DragOver {
  position: DropPosition;
}

/** A native dialog's file type choice; extensions as "mp4", "*.mp4" or ".mp4", any letter case. */
export interface FileFilter {
  name: string;
  extensions: string[];
}

/** The chosen path, the chosen paths when several may be chosen, or null when cancelled. */
export type DialogAnswer = string | string[] | null;

/** One of the app's own dialogs for the page's alert() or confirm(), as the window showed it (tests only). */
export interface ShownScriptDialog {
  title: string;
  message: string;
  buttons: string[];
}

export interface PathMapping {
  from: string;
  to: string;
}

export interface BookmarkRow {
  video_id: string;
  bookmark_id: string;
  /** Seconds. */
  time: number;
  /** WebP data URL. */
  thumbnail: string;
}

export interface ExportResult {
  videos: number;
  tags: number;
  playlists: number;
  thumbnails_copied: number;
  bookmarks: number;
  output_path: string;
}

export interface ImportPreview {
  version: number;
  exported_at: string;
  source_app_data_dir: string;
  videos: number;
  tags: number;
  playlists: number;
  sample_video_paths: string[];
}

export interface ImportResult {
  videos_added: number;
  videos_skipped: number;
  tags_added: number;
  tags_skipped: number;
  playlists_added: number;
  thumbnails_copied: number;
  bookmarks: BookmarkRow[];
}

export interface TagCsvImportResult {
  added: number;
  skipped: number;
}

// Every command of the core with its argument keys and answer type, and every event with its payload.
// The rest of the page calls these wrappers and never spells a command name, an event name or an
// argument key itself. command-names.json is the core's table as `rk-invoke --list` prints it; the
// tests hold this declaration equal to it, apart from the commands marked not yet built below.

import { type AnswerForm, invoke, listen } from './bridge';
import type {
  AddVideoFilesResult,
  BookmarkRow,
  DialogAnswer,
  DragOver,
  DroppedFiles,
  DroppedPaths,
  DuplicateCandidate,
  ExportResult,
  FileFilter,
  ImportPreview,
  ImportResult,
  MissingPaths,
  PathMapping,
  Playlist,
  PlaylistCounts,
  RefreshedMetadata,
  RegenerationOutcome,
  ScanDirectoryResult,
  ScanProgress,
  ShownScriptDialog,
  Tag,
  TagCsvImportResult,
  Video,
} from './records';
import { runInSlices } from './slices';
import { scanVideoColumnsSteps, type VideoColumns } from './video-columns';

export interface CommandSignature {
  name: string;
  keys: string[];
  /** Served only in a window driven by WebDriver (--automation). */
  automation?: true;
}

export interface EventSignature {
  name: string;
  keys: string[];
}

const signatures: CommandSignature[] = [];
const events: EventSignature[] = [];

/** Argument keys in the order of the wrapper's parameters; the mapped type keeps their count equal. */
type KeysOf<Args extends unknown[]> = { readonly [I in keyof Args]-?: string };

interface CommandOptions<Result> {
  /** Served only in a window driven by WebDriver (--automation). */
  automation?: boolean;
  /** Reads the answer's JSON text; JSON.parse when absent. */
  decode?: (json: string) => Promise<Result>;
  /** The form the answer is asked in; the JSON records when absent. */
  form?: AnswerForm;
}

function command<Args extends unknown[], Result>(
  name: string,
  keys: KeysOf<Args>,
  { automation = false, decode, form }: CommandOptions<Result> = {},
): (...values: Args) => Promise<Result> {
  const keyList = [...keys] as string[];
  signatures.push(automation ? { name, keys: keyList, automation } : { name, keys: keyList });
  return (...values) => invoke<Result>(name, argumentObject(keyList, values), decode, form);
}

/** Undefined values are left out: the core reads an absent optional argument as none. */
function argumentObject(keys: readonly string[], values: readonly unknown[]): Record<string, unknown> {
  const args: Record<string, unknown> = {};
  keys.forEach((key, at) => {
    if (values[at] !== undefined) args[key] = values[at];
  });
  return args;
}

/** A subscription to one event: `on…(handler)` returns the function that unsubscribes. */
function event<Payload extends object>(
  name: string,
  keys: readonly (keyof Payload & string)[],
): (handler: (payload: Payload) => void) => () => void {
  events.push({ name, keys: [...keys] });
  return (handler) => listen<Payload>(name, handler);
}

type Id = string;
type Path = string;
type Optional<T> = T | undefined;

// Application core
export const takeStartupWarnings = command<[], string[]>('take_startup_warnings', []);
export const openFolder = command<[path: Path], null>('open_folder', ['path']);
export const pathExists = command<[path: Path], boolean>('path_exists', ['path']);
export const isExecutableFile = command<[path: Path], boolean>('is_executable_file', ['path']);
export const openAppDataDir = command<[], null>('open_app_data_dir', []);
export const getAppDataFreeSpace = command<[], number>('get_app_data_free_space', []);
export const setWindowTheme = command<[theme: string], null>('set_window_theme', ['theme']);

// Native dialogs
export const dialogOpen = command<
  [title?: string, multiple?: boolean, directory?: boolean, filters?: FileFilter[], defaultPath?: Path],
  DialogAnswer
>('dialog_open', ['title', 'multiple', 'directory', 'filters', 'defaultPath']);
export const dialogSave = command<[title?: string, filters?: FileFilter[], defaultPath?: Path], Path | null>(
  'dialog_save',
  ['title', 'filters', 'defaultPath'],
);

// Videos
// The whole library, in the compact columns, which are parsed and built into records a slice at a
// time as they are asked for, so a large one neither takes long to cross nor holds the page.
export const getVideoColumns = command<[], VideoColumns>('get_videos', [], {
  decode: (json) => runInSlices(scanVideoColumnsSteps(json)),
  form: 'columns',
});
/** The whole library's records, built a slice at a time. */
export const getVideos = async (): Promise<Video[]> => runInSlices((await getVideoColumns()).recordsSteps());
export const checkDuplicates = command<[videoId: Id], DuplicateCandidate[]>('check_duplicates', ['videoId']);
export const updateVideoRating = command<[videoId: Id, rating: number], null>('update_video_rating', [
  'videoId',
  'rating',
]);
export const updateVideoPosition = command<[videoId: Id, position: number], null>('update_video_position', [
  'videoId',
  'position',
]);
export const getVideoPosition = command<[videoId: Id], number | null>('get_video_position', ['videoId']);
export const updateVideoMetadata = command<
  [videoId: Id, artist: Optional<string | null>, album: Optional<string | null>],
  null
>('update_video_metadata', ['videoId', 'artist', 'album']);
export const renameVideo = command<[videoId: Id, newName: string], string>('rename_video', ['videoId', 'newName']);
export const deleteVideos = command<[videoIds: Id[]], number>('delete_videos', ['videoIds']);
export const checkMissingPaths = command<[], MissingPaths>('check_missing_paths', []);
export const getFolderThumbnails = command<[], Record<Path, Path>>('get_folder_thumbnails', []);

// Tags and categories
export const getTags = command<[], Tag[]>('get_tags', []);
export const createTag = command<[name: string, category: string], Tag>('create_tag', ['name', 'category']);
export const renameTag = command<[tagId: Id, newName: string], null>('rename_tag', ['tagId', 'newName']);
export const deleteTag = command<[tagId: Id], null>('delete_tag', ['tagId']);
export const deleteCategory = command<[category: string], number>('delete_category', ['category']);
export const renameCategory = command<[oldCategory: string, newCategory: string], number>('rename_category', [
  'oldCategory',
  'newCategory',
]);
export const addTagToVideo = command<[videoId: Id, tagId: Id], null>('add_tag_to_video', ['videoId', 'tagId']);
export const removeTagFromVideo = command<[videoId: Id, tagId: Id], null>('remove_tag_from_video', [
  'videoId',
  'tagId',
]);
export const bulkAddTagToVideos = command<[tagId: Id, videoIds: Id[]], null>('bulk_add_tag_to_videos', [
  'tagId',
  'videoIds',
]);

// Playlists
export const getPlaylists = command<[], Playlist[]>('get_playlists', []);
export const createPlaylist = command<[name: string], Playlist>('create_playlist', ['name']);
export const renamePlaylist = command<[playlistId: Id, newName: string], null>('rename_playlist', [
  'playlistId',
  'newName',
]);
export const deletePlaylist = command<[playlistId: Id], null>('delete_playlist', ['playlistId']);
export const addVideoToPlaylist = command<[playlistId: Id, videoId: Id], null>('add_video_to_playlist', [
  'playlistId',
  'videoId',
]);
export const removeVideoFromPlaylist = command<[playlistId: Id, videoId: Id], null>('remove_video_from_playlist', [
  'playlistId',
  'videoId',
]);
export const getPlaylistVideos = command<[playlistId: Id], Id[]>('get_playlist_videos', ['playlistId']);
export const getVideoPlaylists = command<[videoId: Id], Id[]>('get_video_playlists', ['videoId']);
export const getPlaylistCounts = command<[], Record<Id, PlaylistCounts>>('get_playlist_counts', []);
export const reorderPlaylistVideos = command<[playlistId: Id, videoIds: Id[]], null>('reorder_playlist_videos', [
  'playlistId',
  'videoIds',
]);

// Media intake
export const scanDirectory = command<
  [
    path: Path,
    useQuadThumbnail: boolean,
    ffmpegPath: Optional<Path>,
    thumbnailQuality: Optional<string>,
    hevcSupported: boolean,
  ],
  ScanDirectoryResult
>('scan_directory', ['path', 'useQuadThumbnail', 'ffmpegPath', 'thumbnailQuality', 'hevcSupported']);
export const addVideoFiles = command<
  [
    paths: Path[],
    useQuadThumbnail: boolean,
    ffmpegPath: Optional<Path>,
    thumbnailQuality: Optional<string>,
    hevcSupported: boolean,
    needsExternalPlayer?: boolean,
  ],
  AddVideoFilesResult
>('add_video_files', [
  'paths',
  'useQuadThumbnail',
  'ffmpegPath',
  'thumbnailQuality',
  'hevcSupported',
  'needsExternalPlayer',
]);
export const validateFfmpegPath = command<[path: Path], string>('validate_ffmpeg_path', ['path']);
export const getUnprocessedFiles = command<[path: Path], Path[]>('get_unprocessed_files', ['path']);
export const expandDroppedPaths = command<[paths: Path[]], DroppedPaths>('expand_dropped_paths', ['paths']);
export const listFolderMediaFiles = command<[folderPath: Path], Path[]>('list_folder_media_files', ['folderPath']);
export const countUnregisteredPerFolder = command<[folderPaths: Path[]], Record<Path, number>>(
  'count_unregistered_per_folder',
  ['folderPaths'],
);
export const registerVideoManually = command<
  [path: Path, duration: number, resolution: string, base64Thumb: string, needsExternalPlayer?: boolean],
  Id
>('register_video_manually', ['path', 'duration', 'resolution', 'base64Thumb', 'needsExternalPlayer']);
export const refreshVideoMetadata = command<[videoId: Id, ffmpegPath: Optional<Path>], RefreshedMetadata>(
  'refresh_video_metadata',
  ['videoId', 'ffmpegPath'],
);
export const probeFileCodec = command<[path: Path, ffmpegPath: Optional<Path>], string>('probe_file_codec', [
  'path',
  'ffmpegPath',
]);
export const regenerateThumbnail = command<
  [videoId: Id, useQuadThumbnail: boolean, ffmpegPath: Optional<Path>, thumbnailQuality: Optional<string>],
  Path
>('regenerate_thumbnail', ['videoId', 'useQuadThumbnail', 'ffmpegPath', 'thumbnailQuality']);
export const regenerateThumbnails = command<
  [videoIds: Id[], useQuadThumbnail: boolean, ffmpegPath: Optional<Path>, thumbnailQuality: Optional<string>],
  RegenerationOutcome[]
>('regenerate_thumbnails', ['videoIds', 'useQuadThumbnail', 'ffmpegPath', 'thumbnailQuality']);
export const saveFrameAsThumbnail = command<[videoId: Id, base64Data: string, isCustom?: boolean], Path>(
  'save_frame_as_thumbnail',
  ['videoId', 'base64Data', 'isCustom'],
);
export const clearCustomThumbnail = command<[videoId: Id], null>('clear_custom_thumbnail', ['videoId']);
export const setTagThumbnail = command<[tagId: Id, base64Image: string], Path>('set_tag_thumbnail', [
  'tagId',
  'base64Image',
]);
export const clearTagThumbnail = command<[tagId: Id], null>('clear_tag_thumbnail', ['tagId']);
export const setFolderThumbnail = command<[folderPath: Path, base64Image: string], Path>('set_folder_thumbnail', [
  'folderPath',
  'base64Image',
]);
export const clearFolderThumbnail = command<[folderPath: Path], null>('clear_folder_thumbnail', ['folderPath']);
export const relinkVideo = command<[videoId: Id, newPath: Path, ffmpegPath: Path | null], null>('relink_video', [
  'videoId',
  'newPath',
  'ffmpegPath',
]);
export const relinkFolder = command<[oldPath: Path, newPath: Path], number>('relink_folder', ['oldPath', 'newPath']);

// Playback and external player
export const openWithExternalPlayer = command<[playerExe: Path, videoPath: Path], null>('open_with_external_player', [
  'playerExe',
  'videoPath',
]);
export const validateExternalPlayerPath = command<[path: Path], string>('validate_external_player_path', ['path']);

// Library exchange and settings
export const exportLibrary = command<
  [outputPath: Path, includeThumbnails: boolean, bookmarks?: BookmarkRow[]],
  ExportResult
>('export_library', ['outputPath', 'includeThumbnails', 'bookmarks']);
export const previewLibraryImport = command<[inputPath: Path], ImportPreview>('preview_library_import', ['inputPath']);
export const importLibrary = command<[inputPath: Path, pathMappings: PathMapping[]], ImportResult>('import_library', [
  'inputPath',
  'pathMappings',
]);
export const exportTagsCsv = command<[filePath: Path], number>('export_tags_csv', ['filePath']);
export const importTagsCsv = command<[filePath: Path], TagCsvImportResult>('import_tags_csv', ['filePath']);
export const getLicensesText = command<[], string>('get_licenses_text', []);

// Test hooks, served only in a window driven by WebDriver (--automation)
export const automationQueueDialogAnswers = command<[answers: DialogAnswer[]], null>(
  'automation_queue_dialog_answers',
  ['answers'],
  { automation: true },
);
export const automationSynthesizeDrop = command<[paths: Path[], x: number, y: number, dwellMs?: number], null>(
  'automation_synthesize_drop',
  ['paths', 'x', 'y', 'dwellMs'],
  { automation: true },
);
export const automationPressScriptDialogButtons = command<[labels: string[]], null>(
  'automation_press_script_dialog_buttons',
  ['labels'],
  { automation: true },
);
export const automationTakeShownScriptDialogs = command<[], ShownScriptDialog[]>(
  'automation_take_shown_script_dialogs',
  [],
  { automation: true },
);

/** Every command's name and argument keys, in table order; compared with the core's table. */
export const commandSignatures: readonly CommandSignature[] = signatures;

// Events the core and the shell send to the page
export const onScanProgress = event<ScanProgress>('scan-progress', ['current', 'total', 'file', 'stage']);
export const onThumbnailRegenerated = event<RegenerationOutcome>('thumbnail-regenerated', ['videoId', 'path', 'error']);
export const onDropEnter = event<DroppedFiles>('drop-enter', ['paths', 'position']);
export const onDropOver = event<DragOver>('drop-over', ['position']);
export const onDropLeave = event<Record<never, never>>('drop-leave', []);
export const onDrop = event<DroppedFiles>('drop', ['paths', 'position']);

/** Every event's name and payload keys; compared with the core's events. */
export const eventSignatures: readonly EventSignature[] = events;

// The road from chosen or dropped paths to library records: disk-space check, playback test, the
// registration itself (by the core with a usable ffmpeg, else measured in the web view), the duplicate
// query and the report. The web view tests and measures a few files at once; what is registered,
// listed and reported keeps the order of the paths.

import { messageOf } from '../lib/bridge';
import { reportFailure } from '../lib/message-box';
import { lastPieceAtEitherSlash } from '../lib/path-names';
import type { ThumbnailSettings } from '../lib/settings';
import type { AddVideoFilesResult, DroppedPaths, DuplicateCandidate, ScanProgress, Video } from '../lib/records';
import { extractionLimitMs, playableLimitMs, type BrowserMetadata } from '../lib/web-media';
import { audioExtensions, mediaKindForPath, videoExtensions } from '../lib/media-kinds';
import {
  appendRunLists,
  emptyRunLists,
  importedTitlesOf,
  publishRun,
  type ExternalOnlyCandidate,
  type ImportResults,
} from './registration-results';
import { sideBySide } from './side-by-side';

/** 300 KB a file (a high-quality four-frame thumbnail) with a safety margin of 1.5. */
export const bytesNeededPerFile = 300 * 1024 * 1.5;

export interface DiskSpaceQuestion {
  availableBytes: number;
  neededBytes: number;
  fileCount: number;
}

/**
 * Whether to ask before registering. A full volume (0 bytes free) is asked about too: it is the case
 * where every thumbnail would fail.
 */
export function needsDiskSpaceWarning(availableBytes: number, neededBytes: number): boolean {
  return availableBytes >= 0 && availableBytes < neededBytes;
}

/** The settings of one run, read afresh at its start. */
export interface RegistrationSettings extends ThumbnailSettings {
  hevcSupported: boolean;
}

export interface RegistrationCommands {
  getAppDataFreeSpace(): Promise<number>;
  probeFileCodec(path: string, ffmpegPath: string | undefined): Promise<string>;
  addVideoFiles(
    paths: string[],
    useQuadThumbnail: boolean,
    ffmpegPath: string | undefined,
    thumbnailQuality: string | undefined,
    hevcSupported: boolean,
    needsExternalPlayer?: boolean,
  ): Promise<AddVideoFilesResult>;
  registerVideoManually(
    path: string,
    duration: number,
    resolution: string,
    base64Thumb: string,
    needsExternalPlayer?: boolean,
  ): Promise<string>;
  checkDuplicates(videoId: string): Promise<DuplicateCandidate[]>;
  getVideos(): Promise<Video[]>;
  expandDroppedPaths(paths: string[]): Promise<DroppedPaths>;
}

export interface FileFilter {
  name: string;
  extensions: string[];
}

/** Everything a run reads and changes, handed in by the root view (and by tests). */
export interface RegistrationEnv {
  commands: RegistrationCommands;
  /** `limitMs`: the longest the test may take. */
  probePlayable(path: string, limitMs: number): Promise<boolean>;
  /** `limitMs`: the longest measuring and drawing may take. */
  extractBrowserMetadata(path: string, quad: boolean, limitMs: number): Promise<BrowserMetadata>;
  makePlaceholderThumbnail(codec: string): Promise<string>;
  readSettings(): RegistrationSettings;
  setScanProgress(progress: ScanProgress | null): void;
  updateResults(change: (results: ImportResults) => ImportResults): void;
  /** Opens the disk-space warning; resolves true to go on, false to stop. */
  askDiskSpace(question: DiskSpaceQuestion): Promise<boolean>;
  reloadLibrary(): Promise<void>;
  /** Tells the user of a failure that would otherwise stay in the console. */
  alert(message: string): void;
}

/** Registers the paths and reports what became of them; resolves when the library has been reloaded. */
export async function registerFiles(
  env: RegistrationEnv,
  paths: readonly string[],
  givenUnsupported: readonly string[],
): Promise<void> {
  const { commands } = env;
  if (paths.length === 0) {
    if (givenUnsupported.length > 0) env.updateResults((r) => ({ ...r, unsupportedNames: [...givenUnsupported] }));
    return;
  }
  if (!(await diskSpaceAllows(env, paths.length))) return;

  const settings = env.readSettings();
  const { ffmpegPath, useQuadThumbnail, thumbnailQuality, hevcSupported } = settings;

  const checks = await checkPlayability(env, paths, ffmpegPath);
  const playable = checks.filter((check) => check.playable).map((check) => check.path);
  const externalCandidates: ExternalOnlyCandidate[] = checks.flatMap(({ playable, ...candidate }) =>
    playable ? [] : [candidate],
  );

  env.setScanProgress({ current: 0, total: playable.length, file: '取り込み中...', stage: 'adding' });
  const run = emptyRunLists();
  if (playable.length > 0) {
    if (ffmpegPath !== undefined) {
      try {
        appendRunLists(
          run,
          await commands.addVideoFiles(playable, useQuadThumbnail, ffmpegPath, thumbnailQuality, hevcSupported, false),
        );
      } catch (error) {
        // The user hears of it, and the files the web view cannot play are still registered below.
        reportFailure('取り込みに失敗しました', error, { log: 'add_video_files failed:', show: env.alert });
      }
    } else {
      await registerInWebView(env, playable, run, useQuadThumbnail);
    }
  }
  const playableCount = run.newIds.length;

  if (externalCandidates.length > 0) {
    if (ffmpegPath !== undefined) {
      try {
        appendRunLists(
          run,
          await commands.addVideoFiles(
            externalCandidates.map((candidate) => candidate.path),
            useQuadThumbnail,
            ffmpegPath,
            thumbnailQuality,
            hevcSupported,
            true,
          ),
        );
      } catch (error) {
        console.error('add_video_files (external-only batch) failed', error);
        // None of them may be reported as registered: they are listed with the reason instead.
        const message = messageOf(error);
        run.failed.push(...externalCandidates.map(({ name }) => ({ name, message })));
      }
    } else {
      await registerExternalOnlyInWebView(env, externalCandidates, run);
    }
  }

  env.updateResults((results) => publishRun(results, run, givenUnsupported, externalCandidates));

  const duplicates: DuplicateCandidate[] = [];
  const duplicateIds = new Set<string>();
  for (const id of run.newIds) {
    const found = await commands.checkDuplicates(id);
    if (found.length === 0) continue;
    duplicateIds.add(id);
    duplicates.push(...found);
  }
  if (duplicates.length > 0) env.updateResults((results) => ({ ...results, duplicateCandidates: duplicates }));

  if (playableCount > 0) {
    try {
      const titles = importedTitlesOf(await commands.getVideos(), run.newIds.slice(0, playableCount), duplicateIds);
      env.updateResults((results) => ({ ...results, importedTitles: [...results.importedTitles, ...titles] }));
    } catch (error) {
      console.warn('Failed to enumerate imported titles for notice modal', error);
    }
  }
  await env.reloadLibrary();
}

/**
 * Media elements at work side by side in the web view: each holds a decoder, and more of them starve
 * one another (and the player) rather than finish sooner.
 */
export const mediaElementsAtOnce = 4;

/**
 * Files measured and drawn at once without ffmpeg: each decodes and seeks a whole video, so one per
 * two processors and three at most (measured with 720p clips: more finish no sooner and run into
 * their seek time limits on a busy machine).
 */
export function extractionsAtOnce(processors: number): number {
  return Math.min(3, Math.max(1, Math.floor(processors / 2)));
}

/**
 * Whether the web view plays each file, several files at once, answered in the order of the paths;
 * an unplayable file's codec is asked of the core when ffmpeg is usable.
 */
async function checkPlayability(
  env: RegistrationEnv,
  paths: readonly string[],
  ffmpegPath: string | undefined,
): Promise<(ExternalOnlyCandidate & { playable: boolean })[]> {
  const tests = sideBySide(paths, (path, limitMs) => env.probePlayable(path, limitMs), {
    atOnce: mediaElementsAtOnce,
    boundMs: playableLimitMs,
    succeeded: (playable) => playable,
  });
  const checks: (ExternalOnlyCandidate & { playable: boolean })[] = [];
  for (const [at, path] of paths.entries()) {
    const name = lastPieceAtEitherSlash(path);
    const file = `再生可否を確認中: ${name}`;
    env.setScanProgress({ current: at + 1, total: paths.length, file, stage: 'scanning' });
    const test = await tests.outcomeOf(at);
    if ('value' in test && test.value) {
      checks.push({ path, name, codec: '', playable: true });
      continue;
    }
    let codec = '';
    if (ffmpegPath !== undefined) {
      try {
        codec = await env.commands.probeFileCodec(path, ffmpegPath);
      } catch (error) {
        console.warn('probe_file_codec failed for', path, error);
      }
    }
    checks.push({ path, name, codec, playable: false });
  }
  return checks;
}

async function diskSpaceAllows(env: RegistrationEnv, fileCount: number): Promise<boolean> {
  const neededBytes = fileCount * bytesNeededPerFile;
  let availableBytes: number;
  try {
    availableBytes = await env.commands.getAppDataFreeSpace();
  } catch (error) {
    console.warn('get_app_data_free_space failed (skipping disk warning)', error);
    return true;
  }
  if (!needsDiskSpaceWarning(availableBytes, neededBytes)) return true;
  return env.askDiskSpace({ availableBytes, neededBytes, fileCount });
}

/**
 * Without ffmpeg the web view measures and draws each playable file itself, a few at once; the files
 * are shown and registered one after another in the order of the paths.
 */
async function registerInWebView(
  env: RegistrationEnv,
  paths: readonly string[],
  run: ReturnType<typeof emptyRunLists>,
  quad: boolean,
): Promise<void> {
  const total = paths.length;
  env.setScanProgress({ current: 0, total, file: '解析中...', stage: 'adding' });
  // Several decoders beside one another are what runs a busy machine out of its seek limits: once a
  // file needed measuring alone, the rest go one at a time.
  const measures = sideBySide(paths, (path, limitMs) => env.extractBrowserMetadata(path, quad, limitMs), {
    atOnce: extractionsAtOnce(globalThis.navigator?.hardwareConcurrency ?? 1),
    boundMs: extractionLimitMs,
    oneAtATimeAfterRetry: true,
  });
  for (const [at, path] of paths.entries()) {
    const name = lastPieceAtEitherSlash(path);
    env.setScanProgress({ current: at + 1, total, file: name, stage: 'thumbnail' });
    try {
      const measured = await measures.outcomeOf(at);
      if ('error' in measured) throw measured.error;
      const metadata = measured.value;
      env.setScanProgress({ current: at + 1, total, file: name, stage: 'adding' });
      const id = await env.commands.registerVideoManually(
        path,
        metadata.duration,
        metadata.resolution,
        metadata.base64Thumb,
        false,
      );
      if (id !== '') run.newIds.push(id);
      else run.alreadyRegistered.push(name);
    } catch (error) {
      console.error(`Failed to register playable file ${path}`, error);
    }
  }
}

async function registerExternalOnlyInWebView(
  env: RegistrationEnv,
  candidates: readonly ExternalOnlyCandidate[],
  run: ReturnType<typeof emptyRunLists>,
): Promise<void> {
  const total = candidates.length;
  env.setScanProgress({ current: 0, total, file: '外部プレーヤー専用として登録中...', stage: 'adding' });
  for (const [at, candidate] of candidates.entries()) {
    env.setScanProgress({ current: at + 1, total, file: candidate.name, stage: 'adding' });
    try {
      const placeholder = await env.makePlaceholderThumbnail(candidate.codec);
      const id = await env.commands.registerVideoManually(candidate.path, 0, '', placeholder, true);
      if (id !== '') run.newIds.push(id);
      else run.alreadyRegistered.push(candidate.name);
    } catch (error) {
      console.error(`Failed to register external-only file ${candidate.path}`, error);
      run.failed.push({ name: candidate.name, message: messageOf(error) });
    }
  }
}

/** The file dialog's three filters. */
export const mediaFileFilters: readonly FileFilter[] = [
  { name: 'Video', extensions: [...videoExtensions] },
  { name: 'Audio', extensions: [...audioExtensions] },
  { name: 'All Media', extensions: [...videoExtensions, ...audioExtensions] },
];

/** Chosen files split by their extension: media files are candidates, the others are reported by name. */
export function splitChosenFiles(paths: readonly string[]): { candidates: string[]; unsupportedNames: string[] } {
  const candidates: string[] = [];
  const unsupportedNames: string[] = [];
  for (const path of new Set(paths)) {
    if (mediaKindForPath(path)) candidates.push(path);
    else unsupportedNames.push(lastPieceAtEitherSlash(path));
  }
  return { candidates, unsupportedNames };
}

/** Dropped or scanned paths, folders expanded by the core; unsupported ones by name. */
export async function expandedCandidates(
  commands: RegistrationCommands,
  paths: readonly string[],
): Promise<{ candidates: string[]; unsupportedNames: string[] }> {
  const expanded = await commands.expandDroppedPaths([...paths]);
  return { candidates: expanded.supported, unsupportedNames: expanded.unsupported.map(lastPieceAtEitherSlash) };
}

/** What the three entry points add to a run's environment. */
export interface EntryEnv extends RegistrationEnv {
  /** The file dialog (several files, the media filters); null when cancelled. */
  chooseMediaFiles(): Promise<string[] | null>;
  /** The folder dialog; null when cancelled. */
  chooseFolder(): Promise<string | null>;
  setScanRunning(on: boolean): void;
  setAddRunning(on: boolean): void;
  setDragging(on: boolean): void;
  showEmptyFolder(path: string): void;
  /** Set while a drop registers: a second drop meanwhile is turned away. */
  dropInFlight: { current: boolean };
}

/** The header's "Add": chosen files, media ones registered, the rest reported by name. */
export async function addFiles(env: EntryEnv): Promise<void> {
  try {
    const chosen = await env.chooseMediaFiles();
    if (!chosen || chosen.length === 0) return;
    env.setAddRunning(true);
    const paths = [...new Set(chosen)];
    env.setScanProgress({ current: 0, total: paths.length, file: 'Preparing files...' });
    const { candidates, unsupportedNames } = splitChosenFiles(paths);
    await registerFiles(env, candidates, unsupportedNames);
  } catch (error) {
    console.error('Add files error', error);
  } finally {
    env.setAddRunning(false);
    env.setScanProgress(null);
  }
}

/** The header's "Scan": one folder, walked by the core; a folder without any file says so. */
export async function scanFolder(env: EntryEnv): Promise<void> {
  let folder: string | null;
  try {
    folder = await env.chooseFolder();
  } catch (error) {
    console.error('Scan error', error);
    return;
  }
  if (!folder) return;
  env.setScanRunning(true);
  env.setScanProgress({ current: 0, total: 1, file: 'フォルダを走査中...', stage: 'scanning' });
  try {
    let found: { candidates: string[]; unsupportedNames: string[] };
    try {
      found = await expandedCandidates(env.commands, [folder]);
    } catch (error) {
      console.error('Failed to expand folder paths', error);
      return;
    }
    if (found.candidates.length === 0 && found.unsupportedNames.length === 0) {
      env.showEmptyFolder(folder);
      return;
    }
    await registerFiles(env, found.candidates, found.unsupportedNames);
  } catch (error) {
    console.error('Scan error', error);
  } finally {
    env.setScanRunning(false);
    env.setScanProgress(null);
  }
}

/** Files ticked in the new-files dialog of a known folder: registered like a folder scan's. */
export async function registerNewFiles(env: EntryEnv, paths: readonly string[]): Promise<void> {
  if (paths.length === 0) return;
  env.setScanRunning(true);
  env.setScanProgress({ current: 0, total: paths.length, file: '取り込み準備中...' });
  try {
    await registerFiles(env, paths, []);
  } catch (error) {
    console.error('Folder rescan import error', error);
  } finally {
    env.setScanRunning(false);
    env.setScanProgress(null);
  }
}

/** Files and folders dropped on the window; never two drops at a time. */
export async function addDroppedPaths(env: EntryEnv, paths: readonly string[]): Promise<void> {
  env.setDragging(false);
  if (paths.length === 0 || env.dropInFlight.current) return;
  env.dropInFlight.current = true;
  env.setAddRunning(true);
  env.setScanProgress({ current: 0, total: 0, file: 'Scanning dropped items...' });
  try {
    const dropped = [...new Set(paths)];
    let found = { candidates: dropped, unsupportedNames: [] as string[] };
    try {
      found = await expandedCandidates(env.commands, dropped);
    } catch (error) {
      console.error('Failed to expand dropped paths', error);
    }
    await registerFiles(env, found.candidates, found.unsupportedNames);
  } catch (error) {
    console.error('Drop add error', error);
  } finally {
    env.setAddRunning(false);
    env.setScanProgress(null);
    env.dropInFlight.current = false;
  }
}

// The intake actions of the library views: bulk thumbnail regeneration, relinking moved files and
// folders, card images from image files, and the unregistered files of known folders. Registration
// itself and the drop router have hooks of their own (use-registration, use-drop-router).

import { useCallback, useMemo, useState } from 'react';
import { setCardImageFromFile } from '../model/card-images';
import {
  countUnregistered,
  findNewFiles,
  unregisteredResults,
  type NewFilesEnv,
  type NewFilesState,
  type UnregisteredResult,
} from '../model/new-files';
import { relinkFolder as relinkFolderAction, relinkVideo as relinkVideoAction, type RelinkEnv } from '../model/relink';
import { pageThumbnailEnv, regenerateThumbnails } from '../model/thumbnail-actions';
import type { Registration } from './use-registration';
import * as commands from '../lib/commands';
import { withMember } from '../lib/collections';
import { showMessage } from '../lib/message-box';
import type { Video } from '../lib/records';
import { useLatest } from './state';
import type { Library } from './use-library';
import type { Lists } from './use-lists';
import type { Playback } from './use-playback';
import type { Selection } from './use-selection';
import type { Tags } from './use-tags';

export type Intake = ReturnType<typeof useIntake>;

export interface BulkRegenerateProgress {
  current: number;
  total: number;
}

export interface IntakeSlices {
  library: Pick<
    Library,
    'allVideos' | 'missingFolderPaths' | 'reloadLibrary' | 'loadFolderThumbnails' | 'renewRefreshKey'
  >;
  tags: Pick<Tags, 'reloadTags'>;
  lists: Pick<Lists, 'currentList' | 'sortedFolders'>;
  selection: Pick<Selection, 'selectedIds' | 'setBatchThumbnailMode'>;
  playback: Pick<Playback, 'updateAudioItem'>;
  registration: Pick<Registration, 'registerNewFiles'>;
}

/** An item pointed at its moved file: its record as the library held it before, and the new path. */
export interface RelinkedItem {
  before: Video | undefined;
  newPath: string;
}

const noCounts: Readonly<Record<string, number>> = {};
const noPaths: ReadonlySet<string> = new Set();
/** The toolbar keeps the last count on show this long after a bulk run. */
const bulkProgressLingerMs = 3000;

export function useIntake(slices: IntakeSlices) {
  const latest = useLatest(slices);
  const [bulkProgress, setBulkProgress] = useState<BulkRegenerateProgress | null>(null);
  const [bulkDialogOpen, setBulkDialogOpen] = useState(false);
  const [quadFallbackTitles, setQuadFallbackTitles] = useState<readonly string[]>([]);
  const [checkingFolder, setCheckingFolder] = useState(false);
  const [newFilesState, setNewFilesState] = useState<NewFilesState | null>(null);
  const [selectedNewFiles, setSelectedNewFiles] = useState<ReadonlySet<string>>(noPaths);
  const [unregisteredCounts, setUnregisteredCounts] = useState<Readonly<Record<string, number>>>(noCounts);
  const [unregisteredScanRunning, setUnregisteredScanRunning] = useState(false);
  const [unregisteredScanResults, setUnregisteredScanResults] = useState<readonly UnregisteredResult[] | null>(null);

  const envs = useMemo(() => {
    const relink: RelinkEnv = {
      commands,
      reloadLibrary: () => latest.current.library.reloadLibrary(),
      loadFolderThumbnails: () => latest.current.library.loadFolderThumbnails(),
      alert: showMessage,
    };
    const newFiles: NewFilesEnv = {
      commands,
      library: () => latest.current.library.allVideos,
      missingFolderPaths: () => latest.current.library.missingFolderPaths,
      alert: showMessage,
    };
    return { relink, newFiles };
  }, [latest]);

  const regenerateSelected = useCallback(
    async (quad: boolean) => {
      setBulkDialogOpen(false);
      const { lists, selection } = latest.current;
      const chosen = new Set(selection.selectedIds);
      const items = lists.currentList.filter((item) => chosen.has(item.id));
      if (items.length === 0) return;
      const total = items.length;
      setBulkProgress({ current: 0, total });
      const settings = pageThumbnailEnv.readSettings();
      const fallbackTitles = await regenerateThumbnails(pageThumbnailEnv, items, quad, settings, (done) =>
        setBulkProgress({ current: done, total }),
      );
      setTimeout(() => setBulkProgress(null), bulkProgressLingerMs);
      const { selection: after, library } = latest.current;
      after.setBatchThumbnailMode(false);
      await library.reloadLibrary();
      library.renewRefreshKey();
      if (quad && settings.ffmpegPath === undefined && fallbackTitles.length > 0) setQuadFallbackTitles(fallbackTitles);
    },
    [latest],
  );

  /** Relinks an item and brings the audio bar along; the open item is the caller's to update. */
  const relinkVideo = useCallback(
    async (videoId: string): Promise<RelinkedItem | null> => {
      const before = latest.current.library.allVideos.find((item) => item.id === videoId);
      const newPath = await relinkVideoAction(envs.relink, videoId);
      if (newPath === null) return null;
      latest.current.playback.updateAudioItem((item) =>
        item && item.id === videoId ? { ...item, videoUrl: newPath } : item,
      );
      return { before, newPath };
    },
    [envs, latest],
  );

  const relinkFolder = useCallback((folderPath: string) => relinkFolderAction(envs.relink, folderPath), [envs]);

  const setTagCardImage = useCallback(
    (tagId: string) => setCardImageFromFile({ kind: 'tag', tagId }, () => latest.current.tags.reloadTags()),
    [latest],
  );
  const setFolderCardImage = useCallback(
    (folderPath: string) =>
      setCardImageFromFile({ kind: 'folder', folderPath }, () => latest.current.library.loadFolderThumbnails()),
    [latest],
  );

  const openFolderNewFiles = useCallback(
    async (folderPath: string) => {
      const state = await findNewFiles(envs.newFiles, folderPath, setCheckingFolder);
      if (!state) return;
      setNewFilesState(state);
      setSelectedNewFiles(new Set(state.newFiles));
    },
    [envs],
  );

  const closeNewFiles = useCallback(() => {
    setNewFilesState(null);
    setSelectedNewFiles(noPaths);
  }, []);

  const importSelectedNewFiles = useCallback(async () => {
    if (!newFilesState) return;
    const chosen = newFilesState.newFiles.filter((path) => selectedNewFiles.has(path));
    closeNewFiles();
    await latest.current.registration.registerNewFiles(chosen);
  }, [newFilesState, selectedNewFiles, closeNewFiles, latest]);

  const scanUnregisteredCounts = useCallback(async () => {
    const counts = await countUnregistered(
      envs.newFiles,
      latest.current.lists.sortedFolders,
      setUnregisteredScanRunning,
    );
    if (!counts) return;
    setUnregisteredCounts(counts);
    setUnregisteredScanResults(unregisteredResults(counts));
  }, [envs, latest]);

  return {
    bulkRegenerateProgress: bulkProgress,
    bulkDialogOpen,
    openBulkDialog: useCallback(() => setBulkDialogOpen(true), []),
    closeBulkDialog: useCallback(() => setBulkDialogOpen(false), []),
    regenerateSelected,
    quadFallbackTitles,
    acknowledgeQuadFallback: useCallback(() => setQuadFallbackTitles([]), []),
    relinkVideo,
    relinkFolder,
    setTagCardImage,
    setFolderCardImage,
    checkingFolder,
    newFilesState,
    selectedNewFiles,
    openFolderNewFiles,
    closeNewFiles,
    toggleNewFile: useCallback(
      (path: string) => setSelectedNewFiles((paths) => withMember(paths, path, !paths.has(path))),
      [],
    ),
    selectAllNewFiles: useCallback(
      (all: boolean) => setSelectedNewFiles(all && newFilesState ? new Set(newFilesState.newFiles) : noPaths),
      [newFilesState],
    ),
    importSelectedNewFiles,
    unregisteredCounts,
    unregisteredScanRunning,
    unregisteredScanResults,
    scanUnregisteredCounts,
    closeUnregisteredScanResults: useCallback(() => setUnregisteredScanResults(null), []),
    /** Leaving the Folders view: its badges need a new scan. */
    forgetUnregisteredCounts: useCallback(
      () => setUnregisteredCounts((counts) => (counts === noCounts ? counts : noCounts)),
      [],
    ),
  };
}

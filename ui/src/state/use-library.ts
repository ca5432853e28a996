// The library as the core last answered it: its items, which of their files are missing, the
// folders' card images, and the stamp that makes every card image load anew.

import { useCallback, useMemo, useRef, useState } from 'react';
import { flushSync } from 'react-dom';
import * as commands from '../lib/commands';
import { withMember } from '../lib/collections';
import type { MissingPaths, Video } from '../lib/records';
import { runInSlices } from '../lib/slices';
import { firstScreenSteps, type FirstScreen } from '../model/current-list';
import { mostCardsOnScreen } from '../model/item-display';
import { prepareListsSteps } from './use-lists';
import type { Setter } from './state';

export type Library = ReturnType<typeof useLibrary>;

const noSet: ReadonlySet<string> = new Set();

/** Runs `run` once the next frame is drawn, or after `waitMs` should no frame come (a hidden window). */
function afterNextFrame(run: () => void, waitMs = 1000): void {
  let ran = false;
  const once = () => {
    if (ran) return;
    ran = true;
    run();
  };
  requestAnimationFrame(() => setTimeout(once, 0));
  setTimeout(once, waitMs);
}

export function useLibrary() {
  const [allVideos, setAllVideos] = useState<readonly Video[]>([]);
  const [libraryLoading, setLibraryLoading] = useState(true);
  const [firstScreen, setFirstScreen] = useState<FirstScreen | null>(null);
  const loaded = useRef(false);
  const [missingVideoIds, setMissingVideoIds] = useState<ReadonlySet<string>>(noSet);
  const [missingFolderPaths, setMissingFolderPaths] = useState<ReadonlySet<string>>(noSet);
  const [folderThumbnails, setFolderThumbnails] = useState<Readonly<Record<string, string>>>({});
  const [refreshKey, setRefreshKey] = useState(() => Date.now());

  const applyMissingPaths = useCallback((answer: MissingPaths) => {
    setMissingVideoIds(new Set(answer.missing_video_ids));
    setMissingFolderPaths(new Set(answer.missing_folder_paths));
  }, []);

  const checkMissing = useCallback(() => {
    commands
      .checkMissingPaths()
      .then(applyMissingPaths)
      .catch((error) => console.error('check_missing_paths failed:', error));
  }, [applyMissingPaths]);

  const reloadLibrary = useCallback(async () => {
    try {
      const columns = await commands.getVideoColumns();
      // On the first load the first screen is drawn at once; the rest of the list follows it.
      if (!loaded.current) {
        const screen = await runInSlices(firstScreenSteps(columns, mostCardsOnScreen(window.innerHeight)));
        if (screen) {
          // Drawn in a task of its own, and shown before the rest of the work goes on.
          await new Promise((go) => setTimeout(go, 0));
          flushSync(() => setFirstScreen(screen));
          await new Promise<void>((shown) => afterNextFrame(shown, 100));
        }
      }
      const videos = await runInSlices(columns.recordsSteps());
      // Sorted and grouped a slice at a time before it is shown, so a large library never holds the page.
      await runInSlices(prepareListsSteps(videos));
      setAllVideos(videos);
      loaded.current = true;
      // After the cards are drawn: while the core checks every path the window draws no frame.
      afterNextFrame(checkMissing);
    } catch (error) {
      console.error('Frontend: Error fetching videos:', error);
    } finally {
      setFirstScreen(null);
      setLibraryLoading(false);
    }
  }, [checkMissing]);

  const loadFolderThumbnails = useCallback(async () => {
    try {
      setFolderThumbnails((await commands.getFolderThumbnails()) ?? {});
    } catch (error) {
      console.error('Failed to load folder thumbnails:', error);
    }
  }, []);

  const edits = useMemo(() => libraryEdits({ setAllVideos, setMissingVideoIds, setMissingFolderPaths }), []);
  const renewRefreshKey = useCallback(() => setRefreshKey(Date.now()), []);

  return {
    allVideos,
    firstScreen,
    libraryLoading,
    missingVideoIds,
    missingFolderPaths,
    folderThumbnails,
    refreshKey,
    reloadLibrary,
    checkMissing,
    loadFolderThumbnails,
    renewRefreshKey,
    ...edits,
  };
}

interface LibrarySetters {
  setAllVideos: Setter<readonly Video[]>;
  setMissingVideoIds: Setter<ReadonlySet<string>>;
  setMissingFolderPaths: Setter<ReadonlySet<string>>;
}

/** Changes to the loaded library that need no reload. */
export function libraryEdits({ setAllVideos, setMissingVideoIds, setMissingFolderPaths }: LibrarySetters) {
  return {
    patchItem(id: string, patch: Partial<Video>) {
      setAllVideos((videos) => videos.map((video) => (video.id === id ? { ...video, ...patch } : video)));
    },
    markItemMissing(id: string, missing: boolean) {
      setMissingVideoIds((set) => withMember(set, id, missing));
    },
    markFolderMissing(path: string, missing: boolean) {
      setMissingFolderPaths((set) => withMember(set, path, missing));
    },
  };
}

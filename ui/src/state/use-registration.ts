// Registration as the root view holds it: the running flags and progress that the header and the
// Videos view show, the notices' state, and the three entry points wired to the core and the web view.

import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import * as commands from '../lib/commands';
import { showMessage } from '../lib/message-box';
import type { ScanProgress } from '../lib/records';
import { currentThumbnailSettings } from '../lib/settings';
import { makePlaceholderThumbnail } from '../lib/canvas-images';
import { probeCodecSupport, type CodecSupport } from '../lib/codec-support';
import {
  addDroppedPaths,
  addFiles,
  mediaFileFilters,
  registerNewFiles,
  scanFolder,
  type DiskSpaceQuestion,
  type EntryEnv,
} from '../model/registration';
import {
  hasImportResults,
  noImportResults,
  onlyThumbnailFailures,
  type ImportResults,
} from '../model/registration-results';
import { extractBrowserMetadata, probePlayable } from '../lib/web-media';

/** The disk-space question while the run waits for the user's answer. */
export interface DiskSpaceRequest extends DiskSpaceQuestion {
  resolve: (goOn: boolean) => void;
}

export type Registration = ReturnType<typeof useRegistration>;

/** The first of the dialog's answers, whether it answered one path or a list. */
function firstPath(answer: string | string[] | null): string | null {
  if (Array.isArray(answer)) return answer[0] ?? null;
  return answer;
}

export function useRegistration({ reloadLibrary }: { reloadLibrary: () => Promise<void> }) {
  const [scanProgress, setScanProgress] = useState<ScanProgress | null>(null);
  const [scanRunning, setScanRunning] = useState(false);
  const [addRunning, setAddRunning] = useState(false);
  const [dragging, setDragging] = useState(false);
  const [diskSpaceRequest, setDiskSpaceRequest] = useState<DiskSpaceRequest | null>(null);
  const [emptyFolderPath, setEmptyFolderPath] = useState<string | null>(null);
  const [importResults, setImportResults] = useState<ImportResults>(noImportResults);
  const [codecSupport, setCodecSupport] = useState<CodecSupport | null>(null);
  const dropInFlight = useRef(false);
  const codecSupportRef = useRef(codecSupport);
  codecSupportRef.current = codecSupport;
  const reloadRef = useRef(reloadLibrary);
  reloadRef.current = reloadLibrary;

  // Every payload of the core's progress event replaces what the panel shows.
  useEffect(() => commands.onScanProgress((progress) => setScanProgress(progress)), []);

  const codecProbed = useRef(false);
  useEffect(() => {
    if (codecProbed.current) return;
    codecProbed.current = true;
    // The first query starts the web view's media framework, tens of milliseconds: only once the
    // start-up commands are out, so that the library's load does not wait for it.
    setTimeout(() => {
      probeCodecSupport()
        .then(setCodecSupport)
        .catch(() => setCodecSupport(null));
    }, 0);
  }, []);

  const env = useMemo<EntryEnv>(
    () => ({
      commands,
      probePlayable,
      extractBrowserMetadata,
      makePlaceholderThumbnail,
      readSettings: () => ({ ...currentThumbnailSettings(), hevcSupported: codecSupportRef.current?.hevc ?? true }),
      setScanProgress,
      updateResults: setImportResults,
      askDiskSpace: (question) => new Promise<boolean>((resolve) => setDiskSpaceRequest({ ...question, resolve })),
      reloadLibrary: () => reloadRef.current(),
      alert: showMessage,
      chooseMediaFiles: async () => {
        const answer = await commands.dialogOpen(undefined, true, false, [...mediaFileFilters]);
        if (answer === null) return null;
        return Array.isArray(answer) ? answer : [answer];
      },
      chooseFolder: async () => firstPath(await commands.dialogOpen(undefined, false, true)),
      setScanRunning,
      setAddRunning,
      setDragging,
      showEmptyFolder: setEmptyFolderPath,
      dropInFlight,
    }),
    [],
  );

  // The warning closes before the waiting run hears the answer.
  const answerDiskSpace = useCallback(
    (goOn: boolean) => {
      setDiskSpaceRequest(null);
      diskSpaceRequest?.resolve(goOn);
    },
    [diskSpaceRequest],
  );

  return {
    scanProgress,
    scanRunning,
    addRunning,
    dragging,
    setDragging,
    codecSupport,
    diskSpaceRequest,
    emptyFolderPath,
    importResults,
    showImportResults: hasImportResults(importResults),
    addFiles: useCallback(() => void addFiles(env), [env]),
    scanFolder: useCallback(() => void scanFolder(env), [env]),
    addDroppedPaths: useCallback((paths: readonly string[]) => addDroppedPaths(env, paths), [env]),
    registerNewFiles: useCallback((paths: readonly string[]) => registerNewFiles(env, paths), [env]),
    answerDiskSpace,
    acknowledgeEmptyFolder: useCallback(() => setEmptyFolderPath(null), []),
    acknowledgeImportResults: useCallback(() => setImportResults(noImportResults), []),
    /** The notice's settings link: only the thumbnail failures stay on show. */
    keepOnlyThumbnailFailures: useCallback(() => setImportResults(onlyThumbnailFailures), []),
  };
}

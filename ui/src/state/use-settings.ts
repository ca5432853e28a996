// The settings dialog and what opens above it (About, the privacy policy), and the two tool paths
// with their checks. Every setting is stored as it changes.

import { useCallback, useEffect, useState } from 'react';
import * as commands from '../lib/commands';
import { currentSetting } from '../lib/settings';
import { useSetting } from '../lib/use-setting';
import {
  idleToolPath,
  storeFfmpegValidity,
  toolPathChecker,
  type ToolPathChecker,
  type ToolPathState,
} from '../model/tool-paths';

export type Settings = ReturnType<typeof useSettings>;

/** The text of one tool-path field, stored as typed (removed when blank), and its checker. */
function useToolPath(
  name: 'ffmpegPath' | 'externalPlayerPath',
  makeChecker: (apply: (state: ToolPathState) => void) => ToolPathChecker,
) {
  const [path, storePath] = useSetting(name);
  const [check, setCheck] = useState<ToolPathState>(idleToolPath);
  const [checker] = useState(() => makeChecker(setCheck));

  // The stored text counts as the first change, so it is checked half a second after start.
  useEffect(() => {
    checker.changed(currentSetting(name));
    return () => checker.dispose();
  }, [checker, name]);

  const change = useCallback(
    (text: string) => {
      storePath(text);
      checker.changed(text);
    },
    [checker, storePath],
  );
  return { path, check, change };
}

export function useSettings() {
  const [settingsOpen, setSettingsOpen] = useState(false);
  const [toolPathsExpanded, setToolPathsExpanded] = useState(false);
  const [aboutOpen, setAboutOpen] = useState(false);
  const [licensesText, setLicensesText] = useState('');
  const [documentMode, setDocumentMode] = useState<'view-privacy' | null>(null);

  const ffmpeg = useToolPath('ffmpegPath', (apply) =>
    toolPathChecker(commands.validateFfmpegPath, 'FFmpeg validation failed:', (state) => {
      storeFfmpegValidity(state.status);
      apply(state);
    }),
  );
  const externalPlayer = useToolPath('externalPlayerPath', (apply) =>
    toolPathChecker(commands.validateExternalPlayerPath, 'External player validation failed:', apply),
  );
  // No check of this run has passed yet.
  useEffect(() => storeFfmpegValidity('idle'), []);

  /** A path set from outside the dialog (a program dropped on its field): stored and validated as typed. */
  const setToolPath = useCallback(
    (tool: 'ffmpeg' | 'externalPlayer', path: string) =>
      (tool === 'ffmpeg' ? ffmpeg.change : externalPlayer.change)(path),
    [ffmpeg.change, externalPlayer.change],
  );

  const openSettings = useCallback(() => setSettingsOpen(true), []);
  const closeSettings = useCallback(() => setSettingsOpen(false), []);

  /** Opens the dialog with the tool paths expanded. */
  const openToolPathSettings = useCallback(() => {
    setSettingsOpen(true);
    setToolPathsExpanded(true);
  }, []);

  /**
   * The notices are large: fetched at the first opening of a run, and again only after a failure. The
   * view opens at once and shows them when they arrive.
   */
  const openAbout = useCallback(async () => {
    setAboutOpen(true);
    if (licensesText === '') {
      try {
        setLicensesText(await commands.getLicensesText());
      } catch (error) {
        console.error('Failed to load licenses:', error);
      }
    }
  }, [licensesText]);

  const openAppDataFolder = useCallback(() => {
    commands.openAppDataDir().catch((error) => console.error('Failed to open app data folder:', error));
  }, []);

  return {
    settingsOpen,
    openSettings,
    closeSettings,
    openToolPathSettings,
    toolPathsExpanded,
    toggleToolPaths: useCallback(() => setToolPathsExpanded((expanded) => !expanded), []),
    ffmpegPath: ffmpeg.path,
    ffmpegCheck: ffmpeg.check,
    ffmpegStatus: ffmpeg.check.status,
    changeFfmpegPath: ffmpeg.change,
    externalPlayerPath: externalPlayer.path,
    externalPlayerCheck: externalPlayer.check,
    externalPlayerStatus: externalPlayer.check.status,
    changeExternalPlayerPath: externalPlayer.change,
    setToolPath,
    aboutOpen,
    licensesText,
    openAbout,
    closeAbout: useCallback(() => setAboutOpen(false), []),
    documentMode,
    openPrivacyPolicy: useCallback(() => setDocumentMode('view-privacy'), []),
    closeDocument: useCallback(() => setDocumentMode(null), []),
    openAppDataFolder,
  };
}

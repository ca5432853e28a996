// The settings dialog and the tool paths it edits. A stored path is validated half a second after
// it last changed, and once at start.

import { useCallback, useEffect, useState } from 'react';
import { readSetting, writeSetting } from '../../lib/settings';
import {
  toolPathDelayMs,
  validateExternalPlayer,
  validateFfmpeg,
  type ToolPathStatus,
} from '../../settings/tool-paths';

export type Settings = ReturnType<typeof useSettings>;

export function useSettings() {
  const [settingsOpen, setSettingsOpen] = useState(false);
  const [ffmpegPath, setFfmpegPath] = useState(() => readSetting('ffmpegPath'));
  const [externalPlayerPath, setExternalPlayerPath] = useState(() => readSetting('externalPlayerPath'));
  const [ffmpegStatus, setFfmpegStatus] = useState<ToolPathStatus>('idle');
  const [externalPlayerStatus, setExternalPlayerStatus] = useState<ToolPathStatus>('idle');

  useEffect(() => {
    const timer = setTimeout(() => void validateFfmpeg(ffmpegPath).then(setFfmpegStatus), toolPathDelayMs);
    return () => clearTimeout(timer);
  }, [ffmpegPath]);
  useEffect(() => {
    const timer = setTimeout(
      () => void validateExternalPlayer(externalPlayerPath).then(setExternalPlayerStatus),
      toolPathDelayMs,
    );
    return () => clearTimeout(timer);
  }, [externalPlayerPath]);

  // The state takes the path as stored, so a blank path reads back as none.
  const changeFfmpegPath = useCallback((path: string) => {
    writeSetting('ffmpegPath', path);
    setFfmpegPath(readSetting('ffmpegPath'));
  }, []);
  const changeExternalPlayerPath = useCallback((path: string) => {
    writeSetting('externalPlayerPath', path);
    setExternalPlayerPath(readSetting('externalPlayerPath'));
  }, []);

  const openSettings = useCallback(() => setSettingsOpen(true), []);
  const closeSettings = useCallback(() => setSettingsOpen(false), []);

  return {
    settingsOpen,
    openSettings,
    closeSettings,
    ffmpegPath,
    externalPlayerPath,
    ffmpegStatus,
    externalPlayerStatus,
    changeFfmpegPath,
    changeExternalPlayerPath,
  };
}

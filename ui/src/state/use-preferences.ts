// How the page looks: media type, card size and theme, each stored as it changes.

import { useCallback, useEffect, useRef, useState } from 'react';
import * as commands from '../lib/commands';
import { readSetting, writeSetting, type MediaType, type ThumbnailSize } from '../lib/settings';

export type Preferences = ReturnType<typeof usePreferences>;

export function usePreferences() {
  const [mediaType, setMediaType] = useState<MediaType>(() => readSetting('mediaTypeView'));
  const [thumbnailSize, setThumbnailSize] = useState<ThumbnailSize>(() => readSetting('thumbnailSize'));
  const [theme, setTheme] = useState<string>(() => readSetting('theme'));
  const [showHoverPreview, setShowHoverPreview] = useState(() => readSetting('showHoverPreview'));

  useEffect(() => writeSetting('mediaTypeView', mediaType), [mediaType]);
  useEffect(() => writeSetting('thumbnailSize', thumbnailSize), [thumbnailSize]);

  // Attribute, storage and the native title bar. Sent once per value, also under a development
  // double mount; the first command of the start-up sequence.
  const themeSent = useRef<string | null>(null);
  useEffect(() => {
    document.documentElement.setAttribute('data-theme', theme);
    writeSetting('theme', theme);
    if (themeSent.current === theme) return;
    themeSent.current = theme;
    commands.setWindowTheme(theme).catch((error) => console.error('Failed to set window theme:', error));
  }, [theme]);

  const toggleTheme = useCallback(() => setTheme((t) => (t === 'dark' ? 'light' : 'dark')), []);
  const toggleHoverPreview = useCallback(() => {
    writeSetting('showHoverPreview', String(!showHoverPreview));
    setShowHoverPreview(!showHoverPreview);
  }, [showHoverPreview]);

  return {
    mediaType,
    setMediaType,
    thumbnailSize,
    setThumbnailSize,
    theme,
    toggleTheme,
    showHoverPreview,
    toggleHoverPreview,
  };
}

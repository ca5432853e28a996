// How the page looks: media type, card size, theme and the hover details, each stored as it changes.

import { useCallback, useEffect, useRef } from 'react';
import * as commands from '../lib/commands';
import { useSetting } from '../lib/use-setting';

export type Preferences = ReturnType<typeof usePreferences>;

export function usePreferences() {
  const [mediaType, setMediaType] = useSetting('mediaTypeView');
  const [thumbnailSize, setThumbnailSize] = useSetting('thumbnailSize');
  const [theme, setTheme] = useSetting('theme');
  const [showHoverPreview] = useSetting('showHoverPreview');

  // The attribute and the native title bar. Sent once per value, also under a development double
  // mount; the first command of the start-up sequence.
  const themeSent = useRef<string | null>(null);
  useEffect(() => {
    document.documentElement.setAttribute('data-theme', theme);
    if (themeSent.current === theme) return;
    themeSent.current = theme;
    commands.setWindowTheme(theme).catch((error) => console.error('Failed to set window theme:', error));
  }, [theme]);

  const toggleTheme = useCallback(() => setTheme(theme === 'dark' ? 'light' : 'dark'), [theme, setTheme]);

  return {
    mediaType,
    setMediaType,
    thumbnailSize,
    setThumbnailSize,
    theme,
    toggleTheme,
    showHoverPreview,
  };
}

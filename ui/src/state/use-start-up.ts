// The loads of the start-up sequence. The root view calls this hook after every other, so that
// these commands follow the theme and the first missing-path check, in their fixed order, and are
// sent once, also under a development double mount.

import { useEffect, useRef } from 'react';
import * as commands from '../lib/commands';
import type { Dialogs } from './use-dialogs';
import type { Library } from './use-library';
import type { Playlists } from './use-playlists';
import type { Tags } from './use-tags';

export interface StartUpSlices {
  library: Pick<Library, 'reloadLibrary' | 'loadFolderThumbnails'>;
  tags: Pick<Tags, 'reloadTags'>;
  playlists: Pick<Playlists, 'reloadPlaylists'>;
  dialogs: Pick<Dialogs, 'showStartupWarnings'>;
}

export function useStartUp({ library, tags, playlists, dialogs }: StartUpSlices) {
  const { reloadLibrary, loadFolderThumbnails } = library;
  const { reloadTags } = tags;
  const { reloadPlaylists } = playlists;
  const { showStartupWarnings } = dialogs;
  const started = useRef(false);
  useEffect(() => {
    if (started.current) return;
    started.current = true;
    void reloadLibrary();
    void reloadTags();
    void reloadPlaylists();
    void loadFolderThumbnails();
    commands
      .takeStartupWarnings()
      .then((warnings) => {
        if (warnings.length > 0) showStartupWarnings(warnings);
      })
      .catch((error) => console.warn('take_startup_warnings failed', error));
  }, [reloadLibrary, reloadTags, reloadPlaylists, loadFolderThumbnails, showStartupWarnings]);
}

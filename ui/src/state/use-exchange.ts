// The library exchange of the settings dialog: the last export time, and the import with its
// dialog, path rules and confirmation. The rules stay as typed for the whole run.

import { useCallback, useMemo, useState } from 'react';
import type { ImportPreview, PathMapping } from '../lib/records';
import { useSetting } from '../lib/use-setting';
import { createExchangeActions } from '../model/exchange';
import type { Filters } from './use-filters';
import type { Library } from './use-library';
import type { Navigation } from './use-navigation';
import type { Playlists } from './use-playlists';
import type { Tags } from './use-tags';

export type Exchange = ReturnType<typeof useExchange>;

export interface ExchangeSlices {
  library: Pick<Library, 'reloadLibrary' | 'loadFolderThumbnails'>;
  tags: Pick<Tags, 'reloadTags' | 'forgetCategoryOrder'>;
  playlists: Pick<Playlists, 'reloadPlaylists'>;
  filters: Pick<Filters, 'clearTags' | 'setSelectedFolder'>;
  navigation: Pick<Navigation, 'leaveOpenItemAndPlaylist'>;
}

const emptyRule: PathMapping = { from: '', to: '' };

export function useExchange({ library, tags, playlists, filters, navigation }: ExchangeSlices) {
  const [lastExportAt] = useSetting('lastExportAt');
  const [importDialogOpen, setImportDialogOpen] = useState(false);
  const [importConfirmOpen, setImportConfirmOpen] = useState(false);
  const [importSourcePath, setImportSourcePath] = useState('');
  const [importPreview, setImportPreview] = useState<ImportPreview | null>(null);
  const [importRules, setImportRules] = useState<readonly PathMapping[]>([emptyRule]);
  const [importing, setImporting] = useState(false);

  const { reloadLibrary, loadFolderThumbnails } = library;
  const { reloadTags, forgetCategoryOrder } = tags;
  const { reloadPlaylists } = playlists;
  const { clearTags, setSelectedFolder } = filters;
  const { leaveOpenItemAndPlaylist } = navigation;

  const actions = useMemo(
    () =>
      createExchangeActions({
        reloadLibrary,
        reloadTags,
        reloadPlaylists,
        loadFolderThumbnails,
        showImport(path, preview) {
          setImportSourcePath(path);
          setImportPreview(preview);
          setImportDialogOpen(true);
        },
        setImporting,
        forgetCategories: forgetCategoryOrder,
        leaveReplacedViews() {
          leaveOpenItemAndPlaylist();
          clearTags();
          setSelectedFolder(null);
          setImportConfirmOpen(false);
          setImportDialogOpen(false);
        },
      }),
    [
      reloadLibrary,
      reloadTags,
      reloadPlaylists,
      loadFolderThumbnails,
      forgetCategoryOrder,
      leaveOpenItemAndPlaylist,
      clearTags,
      setSelectedFolder,
    ],
  );

  const runImport = useCallback(
    () => void actions.importLibrary(importSourcePath, importRules),
    [actions, importSourcePath, importRules],
  );

  return {
    lastExportAt,
    importDialogOpen,
    importConfirmOpen,
    importSourcePath,
    importPreview,
    importRules,
    importing,
    exportTags: actions.exportTags,
    importTags: actions.importTags,
    exportLibrary: actions.exportLibrary,
    chooseImport: actions.chooseImport,
    runImport,
    changeRule: useCallback(
      (index: number, rule: PathMapping) =>
        setImportRules((rules) => rules.map((old, at) => (at === index ? rule : old))),
      [],
    ),
    addRule: useCallback(() => setImportRules((rules) => [...rules, emptyRule]), []),
    removeRule: useCallback(
      (index: number) => setImportRules((rules) => (rules.length > 1 ? rules.filter((_, at) => at !== index) : rules)),
      [],
    ),
    closeImportDialog: useCallback(() => setImportDialogOpen(false), []),
    openImportConfirm: useCallback(() => setImportConfirmOpen(true), []),
    closeImportConfirm: useCallback(() => setImportConfirmOpen(false), []),
  };
}

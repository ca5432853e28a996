// The root view: it holds every piece of the page's state; the views receive values and callbacks.

import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import * as commands from './lib/commands';
import type { MissingPaths, Playlist, PlaylistCounts, ScanProgress, Tag, Video } from './lib/records';
import {
  readSetting,
  storageKeys,
  writeSetting,
  type AutoPlayMode,
  type MediaType,
  type ThumbnailSize,
} from './lib/settings';
import { currentList as computeCurrentList, type RatingFilter, type SortKey, type SortOrder } from './shell/current-list';
import {
  folderGroups as computeFolderGroups,
  itemsByTag as computeItemsByTag,
  mediaTypeItems as computeMediaTypeItems,
  playlistCounts as computePlaylistCounts,
  sortedFolders as computeSortedFolders,
  tagCounts as computeTagCounts,
} from './shell/library-groups';
import { appendNewCategories, firstCategoryState } from './shell/app/category-order';
import { currentEntry, isView, pushOpenItem, pushView, replaceView } from './shell/app/history';
import { createEditingActions, type EditingContext } from './shell/app/editing-actions';
import {
  CategoryDeletionConfirm,
  ClearThumbnailConfirm,
  ItemDeletionConfirm,
  PlaylistDeletionConfirm,
  TagDeletionConfirm,
  type PendingCategoryDeletion,
  type PendingTagDeletion,
} from './shell/dialogs/Confirmations';
import { ItemContextMenu } from './shell/dialogs/ItemContextMenu';
import { StartupWarningsDialog } from './shell/dialogs/StartupWarningsDialog';
import { TagEditorModal } from './shell/dialogs/TagEditorModal';
import { Header } from './shell/header/Header';
import { Sidebar } from './shell/sidebar/Sidebar';
import { VideosView } from './shell/videos/VideosView';
import { applyBulkTag } from './shell/videos/selection';
import { FilterChipBar } from './shell/videos/FilterChipBar';
import { CategoriesView } from './shell/categories/CategoriesView';
import { FoldersView } from './shell/folders/FoldersView';
import { LibraryDnd } from './shell/dnd/LibraryDnd';
import type {
  BulkRegenerateProgress,
  ContextMenuTarget,
  PendingItemDeletion,
  PendingThumbnailClear,
  View,
} from './shell/view-props';
import { VideoPlayer } from './player/VideoPlayer';
import { AudioPlayerBar } from './player/AudioPlayerBar';
import { currentRecord } from './player/queue';
import { checkPathExists } from './intake/path-check';
import { folderIsPresent } from './shell/folders/folder-tiles';
import {
  clearFolderCardImage,
  clearTagCardImage,
  clearVideoCustomThumbnail,
  setFolderImageFromClipboard,
  setItemThumbnailFromClipboard,
  setTagImageFromClipboard,
} from './intake/card-images';
import { messageOf } from './lib/bridge';
import { probeCodecSupport, type CodecSupport } from './intake/codec-support';
import { RegistrationStandIn, type IntakeStandInKind } from './intake/RegistrationStandIn';
import { SettingsModal } from './settings/SettingsModal';
import { toolPathDelayMs, validateExternalPlayer, validateFfmpeg, type ToolPathStatus } from './settings/tool-paths';

const emptyIds: readonly string[] = [];

/** Sets and maps are replaced, never changed in place; an update that changes nothing keeps the old one. */
function withMember<T>(set: ReadonlySet<T>, value: T, member: boolean): ReadonlySet<T> {
  if (set.has(value) === member) return set;
  const next = new Set(set);
  if (member) next.add(value);
  else next.delete(value);
  return next;
}

export function App() {
  // Library and navigation.
  const [currentView, setCurrentView] = useState<View>('videos');
  const [openVideo, setOpenVideo] = useState<Video | null>(null);
  const [mediaType, setMediaType] = useState<MediaType>(() => readSetting('mediaTypeView'));
  const [allVideos, setAllVideos] = useState<readonly Video[]>([]);
  const [libraryLoading, setLibraryLoading] = useState(true);
  const [tags, setTags] = useState<readonly Tag[]>([]);
  const [categoryOrder, setCategoryOrder] = useState<readonly string[]>([]);
  const [collapsedCategories, setCollapsedCategories] = useState<ReadonlySet<string>>(new Set());
  const categoryOrderLoaded = useRef(false);
  const [playlists, setPlaylists] = useState<readonly Playlist[]>([]);
  const [playlistCountMap, setPlaylistCountMap] = useState<Readonly<Record<string, PlaylistCounts>>>({});
  const [activePlaylistId, setActivePlaylistId] = useState<string | null>(null);
  const [playlistVideoIds, setPlaylistVideoIds] = useState<readonly string[]>(emptyIds);
  const [searchText, setSearchText] = useState('');
  const [selectedTags, setSelectedTags] = useState<readonly string[]>(emptyIds);
  const [showNoTags, setShowNoTags] = useState(false);
  const [selectedFolder, setSelectedFolder] = useState<string | null>(null);
  const [ratingFilter, setRatingFilter] = useState<RatingFilter>('all');
  const [sortKey, setSortKey] = useState<SortKey>('title');
  const [sortOrder, setSortOrder] = useState<SortOrder>('asc');
  const [selectedCategory, setSelectedCategory] = useState<string | null>(null);
  const [folderThumbnails, setFolderThumbnails] = useState<Readonly<Record<string, string>>>({});
  const [missingVideoIds, setMissingVideoIds] = useState<ReadonlySet<string>>(new Set());
  const [missingFolderPaths, setMissingFolderPaths] = useState<ReadonlySet<string>>(new Set());
  const [refreshKey, setRefreshKey] = useState(() => Date.now());
  const [thumbnailSize, setThumbnailSize] = useState<ThumbnailSize>(() => readSetting('thumbnailSize'));
  const [theme, setTheme] = useState<string>(() => readSetting('theme'));
  const [showHoverPreview] = useState(() => readSetting('showHoverPreview'));
  const lastOpenedVideoId = useRef<string | null>(null);
  const lastOpenedFolder = useRef<string | null>(null);
  const lastOpenedTagId = useRef<string | null>(null);

  // Selection and drag.
  const [selectedIds, setSelectedIds] = useState<readonly string[]>(emptyIds);
  const [deleteSelectMode, setDeleteSelectMode] = useState(false);
  const [batchThumbnailMode, setBatchThumbnailMode] = useState(false);
  const [bulkTagMode, setBulkTagMode] = useState(false);
  const [bulkTag, setBulkTag] = useState<Tag | null>(null);
  const [addingTagIds, setAddingTagIds] = useState<ReadonlySet<string>>(new Set());
  const [draggedTag, setDraggedTag] = useState<Tag | null>(null);
  const [draggedVideo, setDraggedVideo] = useState<Video | null>(null);
  const [dragOverValid, setDragOverValid] = useState(false);

  // Dialogs.
  const [startupWarnings, setStartupWarnings] = useState<readonly string[]>(emptyIds);
  const [contextMenu, setContextMenu] = useState<ContextMenuTarget | null>(null);
  const [pendingItemDeletion, setPendingItemDeletion] = useState<PendingItemDeletion | null>(null);
  const [pendingThumbnailClear, setPendingThumbnailClear] = useState<PendingThumbnailClear | null>(null);
  const [pendingTagDeletion, setPendingTagDeletion] = useState<PendingTagDeletion | null>(null);
  const [pendingCategoryDeletion, setPendingCategoryDeletion] = useState<PendingCategoryDeletion | null>(null);
  const [pendingPlaylistDeletion, setPendingPlaylistDeletion] = useState<Playlist | null>(null);
  const [tagEditorItemId, setTagEditorItemId] = useState<string | null>(null);
  const [tagEditorOpenCategories, setTagEditorOpenCategories] = useState<ReadonlySet<string>>(new Set());

  // Media intake.
  const [scanRunning] = useState(false);
  const [addRunning] = useState(false);
  const [scanProgress, setScanProgress] = useState<ScanProgress | null>(null);
  const [, setCodecSupport] = useState<CodecSupport | null>(null);
  const [unregisteredCounts, setUnregisteredCounts] = useState<Readonly<Record<string, number>>>({});
  const [unregisteredScanRunning] = useState(false);
  const [bulkRegenerateProgress] = useState<BulkRegenerateProgress | null>(null);
  const [registrationStandIn, setRegistrationStandIn] = useState<IntakeStandInKind | null>(null);

  // Playback.
  const [audioItem, setAudioItem] = useState<Video | null>(null);
  const [audioQueue, setAudioQueue] = useState<readonly Video[]>([]);
  const [autoPlayNext, setAutoPlayNext] = useState(() => readSetting('autoPlayNext'));
  const [autoPlayMode, setAutoPlayMode] = useState<AutoPlayMode>(() => readSetting('autoPlayMode'));

  // Settings.
  const [settingsOpen, setSettingsOpen] = useState(false);
  const [ffmpegPath, setFfmpegPath] = useState(() => readSetting('ffmpegPath'));
  const [externalPlayerPath, setExternalPlayerPath] = useState(() => readSetting('externalPlayerPath'));
  const [ffmpegStatus, setFfmpegStatus] = useState<ToolPathStatus>('idle');
  const [externalPlayerStatus, setExternalPlayerStatus] = useState<ToolPathStatus>('idle');

  // Handlers that outlive a render (popstate, drops) read the newest values through these.
  const allVideosRef = useRef(allVideos);
  allVideosRef.current = allVideos;
  const currentViewRef = useRef(currentView);
  currentViewRef.current = currentView;
  const activePlaylistRef = useRef(activePlaylistId);
  activePlaylistRef.current = activePlaylistId;

  // ---- Derived values ----
  const currentList = useMemo(
    () =>
      computeCurrentList(allVideos, {
        activePlaylistId,
        playlistVideoIds,
        mediaType,
        searchText,
        showNoTags,
        selectedTags,
        selectedFolder,
        ratingFilter,
        sortKey,
        sortOrder,
      }),
    [allVideos, activePlaylistId, playlistVideoIds, mediaType, searchText, showNoTags, selectedTags, selectedFolder, ratingFilter, sortKey, sortOrder],
  );
  const mediaTypeItems = useMemo(() => computeMediaTypeItems(allVideos, mediaType), [allVideos, mediaType]);
  const itemsByTag = useMemo(() => computeItemsByTag(mediaTypeItems), [mediaTypeItems]);
  const tagCounts = useMemo(() => computeTagCounts(itemsByTag), [itemsByTag]);
  const playlistCounts = useMemo(
    () => computePlaylistCounts(playlistCountMap, mediaType),
    [playlistCountMap, mediaType],
  );
  const folderGroups = useMemo(() => computeFolderGroups(mediaTypeItems), [mediaTypeItems]);
  const sortedFolders = useMemo(() => computeSortedFolders(folderGroups), [folderGroups]);

  // ---- Loaders ----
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
      setAllVideos(await commands.getVideos());
      checkMissing();
    } catch (error) {
      console.error('Frontend: Error fetching videos:', error);
    } finally {
      setLibraryLoading(false);
    }
  }, [checkMissing]);

  const reloadTags = useCallback(async () => {
    let answer: Tag[];
    try {
      answer = await commands.getTags();
    } catch (error) {
      console.error('Frontend: Error fetching tags:', error);
      return;
    }
    setTags(answer);
    if (!categoryOrderLoaded.current) {
      // An unreadable stored key counts as absent; the next write replaces it.
      const first = firstCategoryState(
        answer,
        localStorage.getItem(storageKeys.categoryOrder.key),
        localStorage.getItem(storageKeys.collapsedCategories.key),
      );
      setCategoryOrder(first.order);
      setCollapsedCategories(first.collapsed);
      categoryOrderLoaded.current = true;
    } else if (answer.length > 0) {
      setCategoryOrder((order) => {
        const next = appendNewCategories(order, answer);
        localStorage.setItem(storageKeys.categoryOrder.key, JSON.stringify(next));
        return next;
      });
    }
  }, []);

  const reloadPlaylists = useCallback(async () => {
    try {
      setPlaylists(await commands.getPlaylists());
    } catch (error) {
      console.error('Error fetching playlists:', error);
      return;
    }
    try {
      setPlaylistCountMap(await commands.getPlaylistCounts());
    } catch (error) {
      console.error('Error fetching playlist counts:', error);
    }
  }, []);

  const loadPlaylistVideos = useCallback(async (playlistId: string) => {
    try {
      setPlaylistVideoIds(await commands.getPlaylistVideos(playlistId));
    } catch (error) {
      console.error('Error fetching playlist videos:', error);
    }
  }, []);

  const loadFolderThumbnails = useCallback(async () => {
    try {
      setFolderThumbnails((await commands.getFolderThumbnails()) ?? {});
    } catch (error) {
      console.error('Failed to load folder thumbnails:', error);
    }
  }, []);

  const markItemMissing = useCallback((id: string, missing: boolean) => {
    setMissingVideoIds((set) => withMember(set, id, missing));
  }, []);
  const markFolderMissing = useCallback((path: string, missing: boolean) => {
    setMissingFolderPaths((set) => withMember(set, path, missing));
  }, []);
  const renewRefreshKey = useCallback(() => setRefreshKey(Date.now()), []);

  // ---- Open item and navigation ----
  const closePlayer = useCallback(() => {
    if (currentEntry().videoId) window.history.back();
    else setOpenVideo(null);
  }, []);

  const openMedia = useCallback(
    async (video: Video | null) => {
      if (!video) {
        closePlayer();
        return;
      }
      const exists = missingVideoIds.has(video.id) ? false : await checkPathExists(video.videoUrl);
      if (!exists) {
        markItemMissing(video.id, true);
        // Relinking belongs to media intake; its stand-in only says so.
        if (window.confirm(`ファイルが見つかりません: ${video.videoUrl}\n再リンクしますか？`)) setRegistrationStandIn('relink');
        return;
      }
      markItemMissing(video.id, false);
      if (video.mediaType === 'audio') {
        const audioItems = currentList.filter((item) => item.mediaType === 'audio');
        setAudioItem(video);
        setAudioQueue(audioItems.length > 0 ? audioItems : [video]);
        return;
      }
      setOpenVideo(video);
      lastOpenedVideoId.current = video.id;
      if (currentEntry().videoId !== video.id) {
        pushOpenItem(currentViewRef.current, video.id, activePlaylistRef.current);
      }
    },
    [closePlayer, currentList, markItemMissing, missingVideoIds],
  );

  const navigateTo = useCallback(
    (view: View) => {
      setCurrentView(view);
      setActivePlaylistId(null);
      setPlaylistVideoIds(emptyIds);
      setSelectedFolder(null);
      setShowNoTags(false);
      lastOpenedFolder.current = null;
      lastOpenedTagId.current = null;
      if (view !== 'videos') setOpenVideo(null);
      replaceView(view);
    },
    [],
  );

  const goHome = useCallback(() => {
    setCurrentView('videos');
    setActivePlaylistId(null);
    setPlaylistVideoIds(emptyIds);
    setSelectedFolder(null);
    setSelectedTags(emptyIds);
    setShowNoTags(false);
    setOpenVideo(null);
    replaceView('videos');
  }, []);

  // A choice made while the back navigation that closes the player is on its way waits for it,
  // so that the restored entry does not undo the choice.
  const afterPopState = useRef<(() => void) | null>(null);

  const onPopState = useCallback(
    (event: PopStateEvent) => {
      const state = (event.state ?? {}) as ReturnType<typeof currentEntry>;
      if (isView(state.view)) setCurrentView(state.view);
      const playlistId = state.playlistId ?? null;
      setActivePlaylistId(playlistId);
      if (playlistId) void loadPlaylistVideos(playlistId);
      else setPlaylistVideoIds(emptyIds);
      if (state.videoId) {
        const video = allVideosRef.current.find((item) => item.id === state.videoId) ?? null;
        setOpenVideo(video);
        if (video) lastOpenedVideoId.current = video.id;
      } else {
        setOpenVideo(null);
      }
      const pending = afterPopState.current;
      afterPopState.current = null;
      pending?.();
    },
    [loadPlaylistVideos],
  );

  // ---- Start-up sequence and effects, in their fixed order ----
  // 1. The media type is stored on every change.
  useEffect(() => writeSetting('mediaTypeView', mediaType), [mediaType]);

  // 2. The web view's own context menu never appears.
  useEffect(() => {
    const suppress = (event: MouseEvent) => event.preventDefault();
    document.addEventListener('contextmenu', suppress);
    return () => document.removeEventListener('contextmenu', suppress);
  }, []);

  // 3. Changing the view resets the delete and batch modes and the selection, and re-checks paths.
  useEffect(() => {
    setDeleteSelectMode(false);
    setBatchThumbnailMode(false);
    setSelectedIds(emptyIds);
    if (currentView !== 'folders') setUnregisteredCounts({});
  }, [currentView]);

  // 4. Theme: attribute, storage and the native title bar. Sent once per value, also under a
  //    development double mount.
  const themeSent = useRef<string | null>(null);
  useEffect(() => {
    document.documentElement.setAttribute('data-theme', theme);
    writeSetting('theme', theme);
    if (themeSent.current === theme) return;
    themeSent.current = theme;
    commands.setWindowTheme(theme).catch((error) => console.error('Failed to set window theme:', error));
  }, [theme]);

  // 5. Codec probe, stored card size, tool-path validation.
  const codecProbed = useRef(false);
  useEffect(() => {
    if (codecProbed.current) return;
    codecProbed.current = true;
    probeCodecSupport()
      .then(setCodecSupport)
      .catch(() => setCodecSupport(null));
  }, []);
  useEffect(() => writeSetting('thumbnailSize', thumbnailSize), [thumbnailSize]);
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

  // 6. The missing-path check on start and on every change of the view.
  const missingCheckedFor = useRef<View | null>(null);
  useEffect(() => {
    if (missingCheckedFor.current === currentView) return;
    missingCheckedFor.current = currentView;
    checkMissing();
  }, [currentView, checkMissing]);

  // 7. The library, the start-up warnings and the progress listener.
  const libraryStarted = useRef(false);
  useEffect(() => {
    if (libraryStarted.current) return;
    libraryStarted.current = true;
    void reloadLibrary();
    void reloadTags();
    void reloadPlaylists();
    void loadFolderThumbnails();
    commands
      .takeStartupWarnings()
      .then((warnings) => {
        if (warnings.length > 0) setStartupWarnings(warnings);
      })
      .catch((error) => console.warn('take_startup_warnings failed', error));
  }, [reloadLibrary, reloadTags, reloadPlaylists, loadFolderThumbnails]);
  useEffect(() => {
    let disposed = false;
    let unlisten: (() => void) | undefined;
    // The event helper is part of the bundle here; the promise keeps the fixed order and its rule
    // that a listener arriving after the root view went away is removed at once.
    void Promise.resolve(commands.onScanProgress).then((subscribe) => {
      const stop = subscribe((progress) => setScanProgress(progress));
      if (disposed) stop();
      else unlisten = stop;
    });
    return () => {
      disposed = true;
      unlisten?.();
    };
  }, []);

  // 8. The first history entry names the view.
  useEffect(() => {
    if (!isView(currentEntry().view)) replaceView('videos');
  }, []);

  // 9. Back and forward restore the view, the playlist and the open item.
  useEffect(() => {
    window.addEventListener('popstate', onPopState);
    return () => window.removeEventListener('popstate', onPopState);
  }, [onPopState]);

  // Changing to the video media type closes the audio bar.
  useEffect(() => {
    if (mediaType === 'video') {
      setAudioItem(null);
      setAudioQueue([]);
    }
  }, [mediaType]);

  // Closing the player brings the item last opened into view and rings it.
  const previousOpenVideo = useRef<Video | null>(null);
  useEffect(() => {
    const wasOpen = previousOpenVideo.current !== null;
    previousOpenVideo.current = openVideo;
    if (openVideo || !wasOpen || !lastOpenedVideoId.current) return;
    const element = document.getElementById(`video-container-${lastOpenedVideoId.current}`);
    if (!element) return;
    element.scrollIntoView({ block: 'center' });
    element.classList.add('ring-2', 'ring-accent');
    const timer = setTimeout(() => element.classList.remove('ring-2', 'ring-accent'), 2000);
    return () => clearTimeout(timer);
  }, [openVideo]);

  // ---- Filters and view callbacks ----
  const toggleTagFilter = useCallback((name: string) => {
    setShowNoTags(false);
    setSelectedTags((names) => (names.includes(name) ? names.filter((n) => n !== name) : [...names, name]));
  }, []);

  const toggleCategoryCollapse = useCallback((category: string) => {
    setCollapsedCategories((set) => {
      const next = withMember(set, category, !set.has(category));
      localStorage.setItem(storageKeys.collapsedCategories.key, JSON.stringify([...next]));
      return next;
    });
  }, []);

  const createCategory = useCallback((name: string) => {
    setCategoryOrder((order) => {
      if (order.includes(name)) return order;
      const next = [...order, name];
      localStorage.setItem(storageKeys.categoryOrder.key, JSON.stringify(next));
      setCollapsedCategories((set) => {
        const collapsed = withMember(set, name, true);
        localStorage.setItem(storageKeys.collapsedCategories.key, JSON.stringify([...collapsed]));
        return collapsed;
      });
      return next;
    });
  }, []);

  const clearPlaylist = useCallback(() => {
    setActivePlaylistId(null);
    setPlaylistVideoIds(emptyIds);
    replaceView('videos');
  }, []);

  const toggleSelection = useCallback((id: string) => {
    setSelectedIds((ids) => (ids.includes(id) ? ids.filter((i) => i !== id) : [...ids, id]));
  }, []);

  const openTagFilter = useCallback((tag: Tag) => {
    lastOpenedTagId.current = tag.id;
    setSelectedTags((names) => (names.includes(tag.name) ? names : [...names, tag.name]));
    setShowNoTags(false);
    setCurrentView('videos');
    pushView('videos');
  }, []);

  const openFolderFilter = useCallback(
    async (folder: string) => {
      const exists = await folderIsPresent(folder, missingFolderPaths, checkPathExists);
      markFolderMissing(folder, !exists);
      if (!exists) return;
      lastOpenedFolder.current = folder;
      setSelectedFolder(folder);
      setActivePlaylistId(null);
      setPlaylistVideoIds(emptyIds);
      setCurrentView('videos');
      pushView('videos');
    },
    [markFolderMissing, missingFolderPaths],
  );

  const selectPlaylist = useCallback(
    (playlistId: string) => {
      if (activePlaylistRef.current === playlistId) {
        setActivePlaylistId(null);
        setPlaylistVideoIds(emptyIds);
        replaceView('videos');
        return;
      }
      const choose = () => {
        setOpenVideo(null);
        setActivePlaylistId(playlistId);
        setSelectedFolder(null);
        setCurrentView('videos');
        void loadPlaylistVideos(playlistId);
        replaceView('videos', playlistId);
      };
      if (currentEntry().videoId) {
        afterPopState.current = choose;
        window.history.back();
      } else {
        choose();
      }
    },
    [loadPlaylistVideos],
  );

  const cyclePlaybackMode = useCallback(() => {
    const store = (next: boolean, mode?: AutoPlayMode) => {
      setAutoPlayNext(next);
      writeSetting('autoPlayNext', String(next));
      if (mode) {
        setAutoPlayMode(mode);
        writeSetting('autoPlayMode', mode);
      }
    };
    if (!autoPlayNext) store(true, 'repeat');
    else if (autoPlayMode === 'repeat') store(true, 'sequential');
    else if (autoPlayMode === 'sequential') store(true, 'random');
    else store(false);
  }, [autoPlayNext, autoPlayMode]);

  const applySelectedBulkTag = useCallback(
    () =>
      applyBulkTag(bulkTag, selectedIds, currentList, {
        markAdding: (tagId, adding) =>
          setAddingTagIds((ids) => {
            const next = new Set(ids);
            if (adding) next.add(tagId);
            else next.delete(tagId);
            return next;
          }),
        sendBulkAdd: commands.bulkAddTagToVideos,
        endBulkTagMode: () => {
          setBulkTagMode(false);
          setBulkTag(null);
          setSelectedIds(emptyIds);
        },
        reloadLibrary,
      }),
    [bulkTag, selectedIds, currentList, reloadLibrary],
  );
  const setCardImage = useCallback(() => setRegistrationStandIn('card-image'), []);

  // ---- Editing actions and their dialogs ----
  const editingContext = useRef<EditingContext>(null as unknown as EditingContext);
  editingContext.current = {
    tags,
    allVideos,
    playlists,
    playlistCountMap,
    openVideo,
    audioItem,
    activePlaylistId,
    addingTagIds,
    pendingCategoryDeletion,
    setSelectedTags,
    setCategoryOrder,
    setCollapsedCategories,
    setSelectedCategory,
    setAllVideos,
    setOpenVideo,
    setAudioItem,
    setSelectedIds,
    setDeleteSelectMode,
    setBatchThumbnailMode,
    setBulkTagMode,
    setBulkTag,
    setAddingTagIds,
    setActivePlaylistId,
    setPlaylistVideoIds,
    setPendingTagDeletion,
    setPendingCategoryDeletion,
    setPendingPlaylistDeletion,
    reloadLibrary,
    reloadTags,
    reloadPlaylists,
    loadPlaylistVideos,
  };
  const actions = useMemo(() => createEditingActions(() => editingContext.current), []);

  const openTagEditor = useCallback((itemId: string) => {
    setTagEditorOpenCategories(new Set());
    setTagEditorItemId(itemId);
  }, []);
  const tagEditorItem = tagEditorItemId
    ? openVideo?.id === tagEditorItemId
      ? openVideo
      : audioItem?.id === tagEditorItemId
        ? audioItem
        : (allVideos.find((video) => video.id === tagEditorItemId) ?? null)
    : null;
  const activePlaylist = playlists.find((playlist) => playlist.id === activePlaylistId) ?? null;

  const imageFromClipboard = useCallback(
    (menu: ContextMenuTarget) => {
      const run =
        menu.kind === 'tag'
          ? setTagImageFromClipboard(menu.tagId, reloadTags)
          : menu.kind === 'folder'
            ? setFolderImageFromClipboard(menu.folderPath, loadFolderThumbnails)
            : setItemThumbnailFromClipboard(menu.videoId, reloadLibrary);
      run.then(renewRefreshKey, (error: unknown) => window.alert(messageOf(error)));
    },
    [reloadTags, loadFolderThumbnails, reloadLibrary, renewRefreshKey],
  );

  const confirmThumbnailClear = useCallback(
    (pending: PendingThumbnailClear) => {
      if (pending.kind === 'video') void clearVideoCustomThumbnail(pending.video, reloadLibrary, renewRefreshKey);
      else if (pending.kind === 'tag') void clearTagCardImage(pending.tagId, reloadTags);
      else void clearFolderCardImage(pending.folderPath, loadFolderThumbnails);
    },
    [reloadLibrary, renewRefreshKey, reloadTags, loadFolderThumbnails],
  );

  // ---- Rendering ----
  const mainView = openVideo ? (
    <VideoPlayer
      video={openVideo}
      allVideos={allVideos}
      queue={currentList}
      onBack={() => void openMedia(null)}
      onSelectVideo={(video) => void openMedia(video)}
      onRemoveTag={(tag) => void actions.removeTagFromOpenItem(tag)}
      onUpdateRating={(id, rating) => void actions.updateRating(id, rating)}
      autoPlayNext={autoPlayNext}
      autoPlayMode={autoPlayMode}
      onCyclePlaybackMode={cyclePlaybackMode}
      onRename={(id, name) => void actions.renameItem(id, name)}
      onRelink={() => setRegistrationStandIn('relink')}
      onRegenerateThumbnail={() => void reloadLibrary().then(renewRefreshKey)}
      playlists={playlists}
      onAddToPlaylist={(playlistId, id) => void actions.addItemToPlaylist(playlistId, id)}
      onRemoveFromPlaylist={(playlistId, id) => void actions.removeItemFromPlaylist(playlistId, id)}
      onOpenSettings={() => setSettingsOpen(true)}
      onOpenTagEditor={() => openTagEditor(openVideo.id)}
      onMetadataRefreshed={() => void reloadLibrary()}
    />
  ) : (
    <div className="flex min-w-0 flex-1 flex-col overflow-hidden">
      {selectedTags.length > 0 && (
        <FilterChipBar
          selectedTags={selectedTags}
          onClearTags={() => setSelectedTags(emptyIds)}
          onRemoveTag={(name) => setSelectedTags((names) => names.filter((n) => n !== name))}
        />
      )}
      {currentView === 'videos' && (
        <VideosView
          currentList={currentList}
          allVideos={allVideos}
          mediaType={mediaType}
          thumbnailSize={thumbnailSize}
          refreshKey={refreshKey}
          showHoverPreview={showHoverPreview}
          missingVideoIds={missingVideoIds}
          libraryLoading={libraryLoading}
          searchText={searchText}
          selectedTags={selectedTags}
          activePlaylistId={activePlaylistId}
          playlists={playlists}
          selectedFolder={selectedFolder}
          ratingFilter={ratingFilter}
          sortKey={sortKey}
          sortOrder={sortOrder}
          addingTagIds={addingTagIds}
          scanRunning={scanRunning}
          scanProgress={scanProgress}
          bulkRegenerateProgress={bulkRegenerateProgress}
          selectedIds={selectedIds}
          deleteSelectMode={deleteSelectMode}
          batchThumbnailMode={batchThumbnailMode}
          bulkTagMode={bulkTagMode}
          bulkTag={bulkTag}
          draggedTag={draggedTag}
          draggedVideo={draggedVideo}
          onSetSortKey={setSortKey}
          onSetSortOrder={setSortOrder}
          onSetRatingFilter={setRatingFilter}
          onClearPlaylist={clearPlaylist}
          onClearFolder={() => setSelectedFolder(null)}
          onToggleSelection={toggleSelection}
          onSetSelection={setSelectedIds}
          onSetDeleteSelectMode={(on) => {
            setDeleteSelectMode(on);
            if (on) setBatchThumbnailMode(false);
            setSelectedIds(emptyIds);
          }}
          onSetBatchThumbnailMode={(on) => {
            setBatchThumbnailMode(on);
            if (on) setDeleteSelectMode(false);
            setSelectedIds(emptyIds);
          }}
          onCloseSelection={() => {
            setDeleteSelectMode(false);
            setBatchThumbnailMode(false);
            setBulkTagMode(false);
            setBulkTag(null);
            setSelectedIds(emptyIds);
          }}
          onApplyBulkTag={applySelectedBulkTag}
          onRequestDelete={setPendingItemDeletion}
          onRequestRegenerate={() => setRegistrationStandIn('thumbnails')}
          onOpenItem={(video) => void openMedia(video)}
          onContextMenu={setContextMenu}
          onRequestThumbnailClear={setPendingThumbnailClear}
        />
      )}
      {currentView === 'categories' && (
        <CategoriesView
          tags={tags}
          categoryOrder={categoryOrder}
          selectedTags={selectedTags}
          showNoTags={showNoTags}
          currentList={currentList}
          itemsByTag={itemsByTag}
          thumbnailSize={thumbnailSize}
          refreshKey={refreshKey}
          selectedCategory={selectedCategory}
          lastOpenedTagId={lastOpenedTagId.current}
          onSelectCategory={setSelectedCategory}
          onOpenTag={openTagFilter}
          onSetCardImage={setCardImage}
          onDeleteTag={actions.requestTagDeletion}
          onContextMenu={setContextMenu}
          onRequestThumbnailClear={setPendingThumbnailClear}
        />
      )}
      {currentView === 'folders' && (
        <FoldersView
          folderGroups={folderGroups}
          sortedFolders={sortedFolders}
          selectedTags={selectedTags}
          showNoTags={showNoTags}
          folderThumbnails={folderThumbnails}
          missingFolderPaths={missingFolderPaths}
          mediaType={mediaType}
          thumbnailSize={thumbnailSize}
          refreshKey={refreshKey}
          lastOpenedFolder={lastOpenedFolder.current}
          unregisteredCounts={unregisteredCounts}
          unregisteredScanRunning={unregisteredScanRunning}
          onOpenFolder={(folder) => void openFolderFilter(folder)}
          onSetCardImage={setCardImage}
          onRequestDelete={setPendingItemDeletion}
          onOpenFolderNewFiles={() => setRegistrationStandIn('add')}
          onScanUnregistered={() => setRegistrationStandIn('scan')}
          onRelinkFolder={() => setRegistrationStandIn('relink')}
          onContextMenu={setContextMenu}
          onRequestThumbnailClear={setPendingThumbnailClear}
        />
      )}
    </div>
  );

  return (
    <LibraryDnd
      allVideos={allVideos}
      openVideo={openVideo}
      activePlaylistId={activePlaylistId}
      playlistVideoIds={playlistVideoIds}
      categoryOrder={categoryOrder}
      draggedTag={draggedTag}
      draggedVideo={draggedVideo}
      dragOverValid={dragOverValid}
      onDraggedTagChange={setDraggedTag}
      onDraggedVideoChange={setDraggedVideo}
      onDragOverValidChange={setDragOverValid}
      onCategoryOrderChange={(order) => {
        setCategoryOrder(order);
        localStorage.setItem(storageKeys.categoryOrder.key, JSON.stringify(order));
      }}
      onPlaylistVideoIdsChange={setPlaylistVideoIds}
      loadPlaylistVideos={loadPlaylistVideos}
      reloadPlaylists={reloadPlaylists}
      reloadLibrary={reloadLibrary}
      onOpenVideoTagAdded={(tag) =>
        setOpenVideo((video) => (video ? { ...video, tags: [...video.tags, tag] } : video))
      }
    >
      <div className="flex h-full flex-col bg-background text-text-primary">
        <Header
          currentView={currentView}
          openVideo={openVideo}
          mediaType={mediaType}
          searchText={searchText}
          thumbnailSize={thumbnailSize}
          theme={theme}
          scanRunning={scanRunning}
          addRunning={addRunning}
          onGoHome={goHome}
          onSetMediaType={setMediaType}
          onSearchTextChange={setSearchText}
          onSetThumbnailSize={setThumbnailSize}
          onScanFolder={() => setRegistrationStandIn('scan')}
          onAddFiles={() => setRegistrationStandIn('add')}
          onToggleTheme={() => setTheme((t) => (t === 'dark' ? 'light' : 'dark'))}
          onOpenSettings={() => setSettingsOpen(true)}
        />
        <div className="flex min-h-0 flex-1">
          <Sidebar
            videos={currentList}
            tags={tags}
            showNoTags={showNoTags}
            selectedTags={selectedTags}
            currentView={currentView}
            activePlaylistId={activePlaylistId}
            mediaType={mediaType}
            playlists={playlists}
            playlistCounts={playlistCounts}
            tagCounts={tagCounts}
            categoryOrder={categoryOrder}
            collapsedCategories={collapsedCategories}
            addingTagIds={addingTagIds}
            onNavigate={navigateTo}
            onToggleShowNoTags={(on) => {
              setShowNoTags(on);
              if (on) setSelectedTags(emptyIds);
            }}
            onToggleTag={toggleTagFilter}
            onToggleCollapse={toggleCategoryCollapse}
            onAddTag={(tag) => void actions.handleAddTag(tag)}
            onCreateTag={(name, category) => void actions.createTag(name, category)}
            onCreateCategory={createCategory}
            onDeleteTag={actions.requestTagDeletion}
            onRenameTag={(id, name) => void actions.renameTag(id, name)}
            onDeleteCategory={actions.requestCategoryDeletion}
            onRenameCategory={(category, name) => void actions.renameCategory(category, name)}
            onCreatePlaylist={(name) => void actions.createPlaylist(name)}
            onDeletePlaylist={actions.requestPlaylistDeletion}
            onRenamePlaylist={(id, name) => void actions.renamePlaylist(id, name)}
            onSelectPlaylist={selectPlaylist}
          />
          {mainView}
        </div>
        {audioItem && (
          <AudioPlayerBar
            video={audioItem}
            queue={audioQueue}
            autoPlayNext={autoPlayNext}
            autoPlayMode={autoPlayMode}
            onCyclePlaybackMode={cyclePlaybackMode}
            onClose={() => {
              setAudioItem(null);
              setAudioQueue([]);
            }}
            onSelectTrack={(track) => setAudioItem(currentRecord(track, allVideos))}
            onUpdateRating={(id, rating) => void actions.updateRating(id, rating)}
            onRelink={() => setRegistrationStandIn('relink')}
            onRename={(id, name) => void actions.renameItem(id, name)}
            onUpdateMetadata={(id, artist, album) => void actions.updateAudioMetadata(id, artist, album)}
            externalPlayerPath={externalPlayerPath}
            onOpenSettings={() => setSettingsOpen(true)}
            onOpenTagEditor={() => openTagEditor(audioItem.id)}
          />
        )}
      </div>
      {tagEditorItem && (
        <TagEditorModal
          item={tagEditorItem}
          tags={tags}
          categoryOrder={categoryOrder}
          openCategories={tagEditorOpenCategories}
          onToggleCategory={(category) =>
            setTagEditorOpenCategories((open) => withMember(open, category, !open.has(category)))
          }
          onToggleTag={(tag, add) => void actions.toggleItemTag(tagEditorItem.id, tag, add)}
          onClose={() => setTagEditorItemId(null)}
        />
      )}
      {pendingTagDeletion && (
        <TagDeletionConfirm
          pending={pendingTagDeletion}
          onCancel={() => setPendingTagDeletion(null)}
          onConfirm={() => {
            setPendingTagDeletion(null);
            void actions.deleteTag(pendingTagDeletion.id);
          }}
        />
      )}
      {pendingCategoryDeletion && (
        <CategoryDeletionConfirm
          pending={pendingCategoryDeletion}
          onCancel={() => setPendingCategoryDeletion(null)}
          onConfirm={() => void actions.deleteCategory()}
        />
      )}
      {pendingPlaylistDeletion && (
        <PlaylistDeletionConfirm
          playlist={pendingPlaylistDeletion}
          mediaCount={
            (playlistCountMap[pendingPlaylistDeletion.id]?.video ?? 0) +
            (playlistCountMap[pendingPlaylistDeletion.id]?.audio ?? 0)
          }
          onCancel={() => setPendingPlaylistDeletion(null)}
          onConfirm={() => {
            setPendingPlaylistDeletion(null);
            void actions.deletePlaylist(pendingPlaylistDeletion.id);
          }}
        />
      )}
      {pendingItemDeletion && (
        <ItemDeletionConfirm
          pending={pendingItemDeletion}
          onCancel={() => setPendingItemDeletion(null)}
          onConfirm={() => {
            setPendingItemDeletion(null);
            void actions.deleteItems(pendingItemDeletion.ids);
          }}
        />
      )}
      {pendingThumbnailClear && (
        <ClearThumbnailConfirm
          pending={pendingThumbnailClear}
          onCancel={() => setPendingThumbnailClear(null)}
          onConfirm={() => {
            setPendingThumbnailClear(null);
            confirmThumbnailClear(pendingThumbnailClear);
          }}
        />
      )}
      {contextMenu && (
        <ItemContextMenu
          menu={contextMenu}
          activePlaylist={activePlaylist}
          onClose={() => setContextMenu(null)}
          onImageFromClipboard={imageFromClipboard}
          onRemoveFromPlaylist={(playlistId, id) => void actions.removeItemFromPlaylist(playlistId, id)}
        />
      )}
      {startupWarnings.length > 0 && (
        <StartupWarningsDialog warnings={startupWarnings} onAcknowledge={() => setStartupWarnings(emptyIds)} />
      )}
      {registrationStandIn && (
        <RegistrationStandIn kind={registrationStandIn} onClose={() => setRegistrationStandIn(null)} />
      )}
      {settingsOpen && (
        <SettingsModal
          ffmpegPath={ffmpegPath}
          externalPlayerPath={externalPlayerPath}
          ffmpegStatus={ffmpegStatus}
          externalPlayerStatus={externalPlayerStatus}
          onFfmpegPathChange={(path) => {
            writeSetting('ffmpegPath', path);
            setFfmpegPath(readSetting('ffmpegPath'));
          }}
          onExternalPlayerPathChange={(path) => {
            writeSetting('externalPlayerPath', path);
            setExternalPlayerPath(readSetting('externalPlayerPath'));
          }}
          onClose={() => setSettingsOpen(false)}
        />
      )}
    </LibraryDnd>
  );
}

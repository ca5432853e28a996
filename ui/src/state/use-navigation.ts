// Where the page stands: the view, the open item, and the history entries that let back and
// forward return to them. The page keeps its path at "/".

import { useCallback, useEffect, useRef, useState } from 'react';
import type { Tag, Video } from '../lib/records';
import { checkPathExists } from '../lib/path-check';
import { folderIsPresent } from '../model/folder-tiles';
import { ringWhenShown } from '../lib/return-highlight';
import { currentEntry, isView, pushOpenItem, pushView, replaceView, type HistoryEntry, type View } from './history';
import { useLatest } from './state';
import type { Filters } from './use-filters';
import type { Intake } from './use-intake';
import type { Library } from './use-library';
import type { Playback } from './use-playback';
import type { Playlists } from './use-playlists';
import type { Selection } from './use-selection';

export type Navigation = ReturnType<typeof useNavigation>;

export interface NavigationSlices {
  library: Pick<
    Library,
    | 'allVideos'
    | 'libraryLoading'
    | 'missingVideoIds'
    | 'missingFolderPaths'
    | 'markItemMissing'
    | 'markFolderMissing'
    | 'checkMissing'
  >;
  playlists: Pick<Playlists, 'activePlaylistId' | 'leavePlaylist' | 'showPlaylist'>;
  filters: Pick<Filters, 'setSelectedFolder' | 'setShowNoTags' | 'clearTags' | 'selectTag'>;
  selection: Pick<Selection, 'endViewModes'>;
  playback: Pick<Playback, 'playAudio'>;
  intake: Pick<Intake, 'relinkVideo' | 'relinkFolder' | 'forgetUnregisteredCounts'>;
  /** The list the open item's queue comes from. */
  currentList: readonly Video[];
}

export function useNavigation({
  library,
  playlists,
  filters,
  selection,
  playback,
  intake,
  currentList,
}: NavigationSlices) {
  const [currentView, setCurrentView] = useState<View>('videos');
  const [openVideo, setOpenVideo] = useState<Video | null>(null);
  // What was opened last, for the highlight when the user comes back.
  const lastOpenedVideoId = useRef<string | null>(null);
  const lastOpenedFolder = useRef<string | null>(null);
  const lastOpenedTagId = useRef<string | null>(null);
  // An item named by a history entry reached before the library was there.
  const awaitedVideoId = useRef<string | null>(null);

  // Handlers that outlive a render (popstate) read the newest values through these.
  const allVideosRef = useLatest(library.allVideos);
  const libraryLoadingRef = useLatest(library.libraryLoading);
  const currentViewRef = useLatest(currentView);
  const activePlaylistRef = useLatest(playlists.activePlaylistId);
  const openVideoRef = useLatest(openVideo);

  const { missingVideoIds, missingFolderPaths, markItemMissing, markFolderMissing, checkMissing } = library;
  const { leavePlaylist, showPlaylist } = playlists;
  const { setSelectedFolder, setShowNoTags, clearTags, selectTag } = filters;
  const { endViewModes } = selection;
  const { playAudio } = playback;
  const { relinkVideo, relinkFolder, forgetUnregisteredCounts } = intake;

  /** Relinks an item; the open item follows it to its new file. */
  const relinkItem = useCallback(
    async (videoId: string) => {
      const relinked = await relinkVideo(videoId);
      if (!relinked) return;
      setOpenVideo((video) =>
        video && video.id === videoId ? { ...(relinked.before ?? video), videoUrl: relinked.newPath } : video,
      );
    },
    [relinkVideo],
  );

  const closePlayer = useCallback(() => {
    if (currentEntry().videoId) window.history.back();
    else setOpenVideo(null);
  }, []);

  /** Opens an item after checking its file: video in the player, audio in the audio bar. */
  const openMedia = useCallback(
    async (video: Video | null) => {
      if (!video) {
        closePlayer();
        return;
      }
      const exists = missingVideoIds.has(video.id) ? false : await checkPathExists(video.videoUrl);
      if (!exists) {
        markItemMissing(video.id, true);
        if (window.confirm(`「${video.title}」のファイルが見つかりません。\n新しい場所を指定して再連携しますか？`)) {
          await relinkItem(video.id);
        }
        return;
      }
      markItemMissing(video.id, false);
      if (video.mediaType === 'audio') {
        playAudio(video, currentList);
        return;
      }
      // The open item again: no reload, no second history entry.
      if (openVideoRef.current?.id === video.id) return;
      setOpenVideo(video);
      lastOpenedVideoId.current = video.id;
      if (currentEntry().videoId !== video.id) {
        pushOpenItem(currentViewRef.current, video.id, activePlaylistRef.current);
      }
    },
    [
      closePlayer,
      currentList,
      markItemMissing,
      missingVideoIds,
      relinkItem,
      playAudio,
      currentViewRef,
      activePlaylistRef,
      openVideoRef,
    ],
  );

  const navigateTo = useCallback(
    (view: View) => {
      setCurrentView(view);
      leavePlaylist();
      setSelectedFolder(null);
      setShowNoTags(false);
      lastOpenedFolder.current = null;
      lastOpenedTagId.current = null;
      if (view !== 'videos') setOpenVideo(null);
      replaceView(view);
    },
    [leavePlaylist, setSelectedFolder, setShowNoTags],
  );

  const goHome = useCallback(() => {
    setCurrentView('videos');
    leavePlaylist();
    setSelectedFolder(null);
    clearTags();
    setShowNoTags(false);
    setOpenVideo(null);
    replaceView('videos');
  }, [leavePlaylist, setSelectedFolder, clearTags, setShowNoTags]);

  /** After the library was replaced: no open item or playlist; the view stays. */
  const leaveOpenItemAndPlaylist = useCallback(() => {
    leavePlaylist();
    setOpenVideo(null);
    replaceView(currentViewRef.current);
  }, [leavePlaylist, currentViewRef]);

  /** Leaves the playlist; the history entry no longer names it. */
  const clearPlaylist = useCallback(() => {
    leavePlaylist();
    replaceView('videos');
  }, [leavePlaylist]);

  /** A tag tile: its name joins the filter and the Videos view shows. */
  const openTagFilter = useCallback(
    (tag: Tag) => {
      lastOpenedTagId.current = tag.id;
      selectTag(tag.name);
      setCurrentView('videos');
      pushView('videos');
    },
    [selectTag],
  );

  /** A folder tile: after a check that the folder is there, the Videos view shows its items. */
  const openFolderFilter = useCallback(
    async (folder: string) => {
      const exists = await folderIsPresent(folder, missingFolderPaths, checkPathExists);
      markFolderMissing(folder, !exists);
      if (!exists) {
        if (window.confirm(`「${folder}」が見つかりません。\n新しい場所を指定して再連携しますか？`))
          await relinkFolder(folder);
        return;
      }
      lastOpenedFolder.current = folder;
      setSelectedFolder(folder);
      leavePlaylist();
      setCurrentView('videos');
      pushView('videos');
    },
    [markFolderMissing, missingFolderPaths, setSelectedFolder, leavePlaylist, relinkFolder],
  );

  // A choice made while the back navigation that closes the player is on its way waits for it,
  // so that the restored entry does not undo the choice.
  const afterPopState = useRef<(() => void) | null>(null);

  /** The active playlist again leaves it; another one shows, closing the player first. */
  const selectPlaylist = useCallback(
    (playlistId: string) => {
      if (activePlaylistRef.current === playlistId) {
        clearPlaylist();
        return;
      }
      const choose = () => {
        setOpenVideo(null);
        showPlaylist(playlistId);
        setSelectedFolder(null);
        setCurrentView('videos');
        replaceView('videos', playlistId);
      };
      if (currentEntry().videoId) {
        afterPopState.current = choose;
        window.history.back();
      } else {
        choose();
      }
    },
    [clearPlaylist, showPlaylist, setSelectedFolder, activePlaylistRef],
  );

  const onPopState = useCallback(
    (event: PopStateEvent) => {
      const state = (event.state ?? {}) as HistoryEntry;
      if (isView(state.view)) setCurrentView(state.view);
      if (state.playlistId) showPlaylist(state.playlistId);
      else leavePlaylist();
      if (state.videoId) {
        const video = allVideosRef.current.find((item) => item.id === state.videoId) ?? null;
        setOpenVideo(video);
        if (video) lastOpenedVideoId.current = video.id;
        awaitedVideoId.current = video || !libraryLoadingRef.current ? null : state.videoId;
      } else {
        setOpenVideo(null);
        awaitedVideoId.current = null;
      }
      const pending = afterPopState.current;
      afterPopState.current = null;
      pending?.();
    },
    [showPlaylist, leavePlaylist, allVideosRef, libraryLoadingRef],
  );

  // An entry reached while the library still loads (its first screen may already show) names an item
  // not listed yet: it opens once the library is there, unless the user has gone elsewhere meanwhile.
  // Every way of going elsewhere (an item, a view, a filter, a playlist, back or forward) replaces or
  // leaves that entry, so the entry still naming the item is what keeps it awaited.
  const { allVideos, libraryLoading } = library;
  useEffect(() => {
    const id = awaitedVideoId.current;
    if (id === null || libraryLoading) return;
    awaitedVideoId.current = null;
    if (currentEntry().videoId !== id) return;
    const video = allVideos.find((item) => item.id === id);
    if (!video) return;
    setOpenVideo(video);
    lastOpenedVideoId.current = video.id;
  }, [allVideos, libraryLoading]);

  // Changing the view ends the delete and batch modes and empties the selection.
  useEffect(() => endViewModes(), [currentView, endViewModes]);

  // The unregistered-file badges hold only for the visit to the Folders view that counted them.
  useEffect(() => {
    if (currentView !== 'folders') forgetUnregisteredCounts();
  }, [currentView, forgetUnregisteredCounts]);

  // The missing-path check on start and on every change of the view.
  const missingCheckedFor = useRef<View | null>(null);
  useEffect(() => {
    if (missingCheckedFor.current === currentView) return;
    missingCheckedFor.current = currentView;
    checkMissing();
  }, [currentView, checkMissing]);

  // The first history entry names the view.
  useEffect(() => {
    if (!isView(currentEntry().view)) replaceView('videos');
  }, []);

  // Back and forward restore the view, the playlist and the open item.
  useEffect(() => {
    window.addEventListener('popstate', onPopState);
    return () => window.removeEventListener('popstate', onPopState);
  }, [onPopState]);

  // Closing the player brings the item last opened into view and rings it. The grid is told which
  // item that is, so that it draws the item's row even when it lies far down.
  const [returningTo, setReturningTo] = useState<string | null>(null);
  const previousOpenVideo = useRef<Video | null>(null);
  useEffect(() => {
    const wasOpen = previousOpenVideo.current !== null;
    previousOpenVideo.current = openVideo;
    const id = lastOpenedVideoId.current;
    if (openVideo || !wasOpen || !id) return;
    setReturningTo(id);
    return ringWhenShown(
      () => document.getElementById(`video-container-${id}`),
      () => setReturningTo(null),
    );
  }, [openVideo]);

  return {
    currentView,
    openVideo,
    /** The item the player was just closed on, while the library looks for it to ring it. */
    returningTo,
    /** An edit of the open item, made without closing it. */
    updateOpenVideo: setOpenVideo,
    lastOpenedFolder: lastOpenedFolder.current,
    lastOpenedTagId: lastOpenedTagId.current,
    openMedia,
    relinkItem,
    navigateTo,
    goHome,
    clearPlaylist,
    leaveOpenItemAndPlaylist,
    openTagFilter,
    openFolderFilter,
    selectPlaylist,
  };
}

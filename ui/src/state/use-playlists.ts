// The playlists with their counts, and the playlist the Videos view shows, in its own order.

import { useCallback, useMemo, useState } from 'react';
import * as commands from '../lib/commands';
import { noIds } from '../lib/collections';
import type { Playlist, PlaylistCounts } from '../lib/records';
import type { MediaType } from '../lib/settings';
import { playlistCounts as computePlaylistCounts } from '../model/library-groups';
import type { Setter } from './state';

export type Playlists = ReturnType<typeof usePlaylists>;

export function usePlaylists(mediaType: MediaType) {
  const [playlists, setPlaylists] = useState<readonly Playlist[]>([]);
  const [playlistCountMap, setPlaylistCountMap] = useState<Readonly<Record<string, PlaylistCounts>>>({});
  const [activePlaylistId, setActivePlaylistId] = useState<string | null>(null);
  const [playlistVideoIds, setPlaylistVideoIds] = useState<readonly string[]>(noIds);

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

  const edits = useMemo(() => playlistEdits({ setActivePlaylistId, setPlaylistVideoIds }), []);

  /** The Videos view shows the playlist, in its own order once that has arrived. */
  const showPlaylist = useCallback(
    (playlistId: string) => {
      setActivePlaylistId(playlistId);
      void loadPlaylistVideos(playlistId);
    },
    [loadPlaylistVideos],
  );

  const playlistCounts = useMemo(
    () => computePlaylistCounts(playlistCountMap, mediaType),
    [playlistCountMap, mediaType],
  );
  const activePlaylist = useMemo(
    () => playlists.find((playlist) => playlist.id === activePlaylistId) ?? null,
    [playlists, activePlaylistId],
  );
  /** Items of both media types, as the deletion confirmation counts them. */
  const mediaCountOf = useCallback(
    (playlistId: string) => (playlistCountMap[playlistId]?.video ?? 0) + (playlistCountMap[playlistId]?.audio ?? 0),
    [playlistCountMap],
  );

  return {
    playlists,
    playlistCountMap,
    playlistCounts,
    activePlaylistId,
    activePlaylist,
    playlistVideoIds,
    setPlaylistVideoIds,
    reloadPlaylists,
    loadPlaylistVideos,
    mediaCountOf,
    showPlaylist,
    ...edits,
  };
}

interface PlaylistSetters {
  setActivePlaylistId: Setter<string | null>;
  setPlaylistVideoIds: Setter<readonly string[]>;
}

export function playlistEdits({ setActivePlaylistId, setPlaylistVideoIds }: PlaylistSetters) {
  return {
    /** The Videos view shows the whole library again. */
    leavePlaylist() {
      setActivePlaylistId(null);
      setPlaylistVideoIds(noIds);
    },
  };
}

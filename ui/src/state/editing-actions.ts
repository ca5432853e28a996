// The editing actions of the root view: one command each, then the affected lists
// are brought up to date; failures go to the console, and where the user must know, to an alert.

import { useMemo } from 'react';
import * as commands from '../lib/commands';
import { messageAlone, reportFailure, showMessage } from '../lib/message-box';
import type { Tag, Video } from '../lib/records';
import { renamedTo } from '../lib/rename';
import {
  clearFolderCardImage,
  clearTagCardImage,
  setFolderImageFromClipboard,
  setItemThumbnailFromClipboard,
  setTagImageFromClipboard,
} from '../model/card-images';
import { clearVideoCustomThumbnail, pageThumbnailEnv } from '../model/thumbnail-actions';
import { useLatest } from './state';
import type { ContextMenuTarget, Dialogs, PendingThumbnailClear } from './use-dialogs';
import type { Filters } from './use-filters';
import type { Library } from './use-library';
import type { Navigation } from './use-navigation';
import type { Playback } from './use-playback';
import type { Playlists } from './use-playlists';
import type { Selection } from './use-selection';
import type { Tags } from './use-tags';

/** The slices of the root view's state that the actions read and change; read anew at every call. */
export interface EditingContext {
  library: Pick<Library, 'allVideos' | 'reloadLibrary' | 'patchItem' | 'loadFolderThumbnails' | 'renewRefreshKey'>;
  tags: Pick<Tags, 'tags' | 'reloadTags' | 'forgetCategory' | 'renameCategoryLocally'>;
  filters: Pick<Filters, 'removeTag' | 'renameTag' | 'dropTags'>;
  playlists: Pick<
    Playlists,
    'playlists' | 'activePlaylistId' | 'reloadPlaylists' | 'loadPlaylistVideos' | 'leavePlaylist'
  >;
  selection: Pick<Selection, 'addingTagIds' | 'markAdding' | 'endDeleteMode' | 'startBulkTag'>;
  navigation: Pick<Navigation, 'openVideo' | 'updateOpenVideo'>;
  playback: Pick<Playback, 'audioItem' | 'updateAudioItem'>;
  dialogs: Pick<Dialogs, 'confirmation' | 'askToConfirm' | 'closeConfirmation'>;
}

export type EditingActions = ReturnType<typeof createEditingActions>;

/** The actions, made once; they read the slices of the latest render. */
export function useEditingActions(context: EditingContext): EditingActions {
  const latest = useLatest(context);
  return useMemo(() => createEditingActions(() => latest.current), [latest]);
}

const patchItem = (id: string, patch: Partial<Video>) => (video: Video | null) =>
  video && video.id === id ? { ...video, ...patch } : video;

export function createEditingActions(get: () => EditingContext) {
  const actions = {
    async createTag(name: string, category: string) {
      try {
        await commands.createTag(name, category);
        await get().tags.reloadTags();
      } catch (error) {
        console.error('Failed to create tag', error);
      }
    },

    requestTagDeletion(tagId: string) {
      const { tags, library, dialogs } = get();
      const tag = tags.tags.find((t) => t.id === tagId);
      if (!tag) return;
      const count = library.allVideos.filter((video) => video.tags.some((t) => t.id === tagId)).length;
      dialogs.askToConfirm({ kind: 'tag-deletion', tag: { id: tag.id, name: tag.name, count } });
    },

    async deleteTag(tagId: string) {
      const name = get().tags.tags.find((t) => t.id === tagId)?.name;
      try {
        await commands.deleteTag(tagId);
      } catch (error) {
        reportFailure('タグの削除に失敗しました', error);
        return;
      }
      const { filters, tags, library } = get();
      if (name !== undefined) filters.removeTag(name);
      await Promise.all([tags.reloadTags(), library.reloadLibrary()]);
    },

    requestCategoryDeletion(category: string) {
      const { tags, dialogs } = get();
      const tagCount = tags.tags.filter((tag) => tag.category === category).length;
      dialogs.askToConfirm({ kind: 'category-deletion', category: { category, tagCount } });
    },

    async deleteCategory(category: string) {
      const names = new Set(
        get()
          .tags.tags.filter((tag) => tag.category === category)
          .map((tag) => tag.name),
      );
      try {
        await commands.deleteCategory(category);
      } catch (error) {
        reportFailure('カテゴリの削除に失敗しました', error);
        return;
      }
      const { tags, filters, library } = get();
      tags.forgetCategory(category);
      filters.dropTags(names);
      await Promise.all([tags.reloadTags(), library.reloadLibrary()]);
    },

    async renameTag(tagId: string, newName: string) {
      const tag = get().tags.tags.find((t) => t.id === tagId);
      const name = tag ? renamedTo(tag.name, newName) : null;
      if (!tag || name === null) return;
      try {
        await commands.renameTag(tagId, name);
      } catch (error) {
        reportFailure('タグ名の変更に失敗しました', error);
        return;
      }
      const { filters, tags, library } = get();
      filters.renameTag(tag.name, name);
      await Promise.all([tags.reloadTags(), library.reloadLibrary()]);
    },

    async renameCategory(oldCategory: string, newName: string) {
      const name = renamedTo(oldCategory, newName);
      if (name === null) return;
      try {
        await commands.renameCategory(oldCategory, name);
      } catch (error) {
        reportFailure('カテゴリ名の変更に失敗しました', error);
        return;
      }
      const { tags } = get();
      tags.renameCategoryLocally(oldCategory, name);
      await tags.reloadTags();
    },

    async updateRating(videoId: string, rating: number) {
      try {
        await commands.updateVideoRating(videoId, rating);
      } catch (error) {
        console.error('Failed to update rating', error);
        return;
      }
      const { library, navigation, playback } = get();
      library.patchItem(videoId, { rating });
      navigation.updateOpenVideo(patchItem(videoId, { rating }));
      playback.updateAudioItem(patchItem(videoId, { rating }));
    },

    /**
     * The library is reloaded on failure too, so that the screen shows the library as it stands, and the
     * user is told.
     */
    async deleteItems(videoIds: readonly string[]) {
      const { selection, library, playlists } = get();
      let failure: unknown;
      try {
        await commands.deleteVideos([...videoIds]);
        selection.endDeleteMode();
      } catch (error) {
        failure = error;
      }
      // Deleted records also leave their playlists.
      const { activePlaylistId } = playlists;
      await Promise.all([
        library.reloadLibrary(),
        playlists.reloadPlaylists(),
        activePlaylistId ? playlists.loadPlaylistVideos(activePlaylistId) : undefined,
      ]);
      if (failure !== undefined) {
        reportFailure('動画の削除に失敗しました', failure, { log: 'Failed to delete videos' });
      }
    },

    async renameItem(videoId: string, newName: string) {
      let newPath: string;
      try {
        newPath = await commands.renameVideo(videoId, newName);
      } catch (error) {
        reportFailure('名前の変更に失敗しました', error);
        return;
      }
      await get().library.reloadLibrary();
      const { navigation, playback } = get();
      navigation.updateOpenVideo(patchItem(videoId, { title: newName, videoUrl: newPath }));
      playback.updateAudioItem(patchItem(videoId, { title: newName, videoUrl: newPath }));
    },

    async updateAudioMetadata(videoId: string, artist: string | null, album: string | null) {
      try {
        await commands.updateVideoMetadata(videoId, artist, album);
      } catch (error) {
        reportFailure('メタデータの更新に失敗しました', error);
        return;
      }
      await get().library.reloadLibrary();
      get().playback.updateAudioItem(patchItem(videoId, { artist, album }));
    },

    async createPlaylist(name: string) {
      try {
        await commands.createPlaylist(name);
        await get().playlists.reloadPlaylists();
      } catch (error) {
        console.error('Failed to create playlist:', error);
      }
    },

    requestPlaylistDeletion(playlistId: string) {
      const { playlists, dialogs } = get();
      const playlist = playlists.playlists.find((p) => p.id === playlistId);
      if (playlist) dialogs.askToConfirm({ kind: 'playlist-deletion', playlist });
    },

    async deletePlaylist(playlistId: string) {
      try {
        await commands.deletePlaylist(playlistId);
      } catch (error) {
        reportFailure('プレイリストの削除に失敗しました', error);
        return;
      }
      const { playlists } = get();
      if (playlists.activePlaylistId === playlistId) playlists.leavePlaylist();
      await playlists.reloadPlaylists();
    },

    async renamePlaylist(playlistId: string, newName: string) {
      const name = newName.trim();
      if (name === '') return;
      try {
        await commands.renamePlaylist(playlistId, name);
      } catch (error) {
        reportFailure('プレイリスト名の変更に失敗しました', error);
        return;
      }
      await get().playlists.reloadPlaylists();
    },

    async addItemToPlaylist(playlistId: string, videoId: string) {
      try {
        await commands.addVideoToPlaylist(playlistId, videoId);
      } catch (error) {
        console.error('Failed to add video to playlist:', error);
        return;
      }
      const { playlists } = get();
      if (playlists.activePlaylistId === playlistId) await playlists.loadPlaylistVideos(playlistId);
      await playlists.reloadPlaylists();
    },

    async removeItemFromPlaylist(playlistId: string, videoId: string) {
      try {
        await commands.removeVideoFromPlaylist(playlistId, videoId);
      } catch (error) {
        console.error('Failed to remove video from playlist:', error);
        return;
      }
      const { playlists } = get();
      if (playlists.activePlaylistId === playlistId) await playlists.loadPlaylistVideos(playlistId);
      await playlists.reloadPlaylists();
    },

    /** The sidebar's add button: tags the open item, or starts the bulk tag mode with the tag. */
    async handleAddTag(tag: Tag) {
      const { navigation, selection } = get();
      const item = navigation.openVideo;
      if (!item) {
        selection.startBulkTag(tag);
        return;
      }
      if (item.tags.some((t) => t.id === tag.id) || selection.addingTagIds.has(tag.id)) return;
      selection.markAdding(tag.id, true);
      let added = false;
      try {
        await commands.addTagToVideo(item.id, tag.id);
        added = true;
      } catch (error) {
        console.error('Failed to add tag', error);
      }
      const after = get();
      after.selection.markAdding(tag.id, false);
      if (!added) return;
      after.navigation.updateOpenVideo((video) =>
        video && video.id === item.id && !video.tags.some((t) => t.id === tag.id)
          ? { ...video, tags: [...video.tags, tag] }
          : video,
      );
      await after.library.reloadLibrary();
    },

    /** The player's tag chips. */
    async removeTagFromOpenItem(tag: Tag) {
      const item = get().navigation.openVideo;
      if (!item) return;
      try {
        await commands.removeTagFromVideo(item.id, tag.id);
      } catch (error) {
        console.error('Failed to remove tag', error);
        return;
      }
      const { navigation, library } = get();
      navigation.updateOpenVideo((video) =>
        video && video.id === item.id ? { ...video, tags: video.tags.filter((t) => t.id !== tag.id) } : video,
      );
      await library.reloadLibrary();
    },

    /** The tag editor's chips. */
    async toggleItemTag(videoId: string, tag: Tag, add: boolean) {
      try {
        if (add) await commands.addTagToVideo(videoId, tag.id);
        else await commands.removeTagFromVideo(videoId, tag.id);
      } catch (error) {
        reportFailure(add ? 'タグの追加に失敗しました' : 'タグの削除に失敗しました', error, {
          log: 'Failed to toggle tag:',
        });
        return;
      }
      const update = (video: Video | null) => {
        if (!video || video.id !== videoId) return video;
        if (add) return video.tags.some((t) => t.id === tag.id) ? video : { ...video, tags: [...video.tags, tag] };
        return { ...video, tags: video.tags.filter((t) => t.id !== tag.id) };
      };
      const { navigation, playback, library } = get();
      navigation.updateOpenVideo(update);
      playback.updateAudioItem(update);
      await library.reloadLibrary();
    },

    /** The item context menu's entry: the clipboard's image becomes the card image or thumbnail. */
    imageFromClipboard(menu: ContextMenuTarget) {
      const { tags, library } = get();
      const run =
        menu.kind === 'tag'
          ? setTagImageFromClipboard(menu.tagId, tags.reloadTags)
          : menu.kind === 'folder'
            ? setFolderImageFromClipboard(menu.folderPath, library.loadFolderThumbnails)
            : setItemThumbnailFromClipboard(menu.videoId, library.reloadLibrary);
      run.then(library.renewRefreshKey, (error: unknown) => reportFailure(messageAlone, error));
    },

    clearThumbnail(pending: PendingThumbnailClear) {
      const { library, tags } = get();
      if (pending.kind === 'video') {
        const { reloadLibrary, renewRefreshKey } = library;
        void clearVideoCustomThumbnail(
          { ...pageThumbnailEnv, reloadLibrary, renewRefreshKey, alert: showMessage },
          pending.video,
        );
      } else if (pending.kind === 'tag') void clearTagCardImage(pending.tagId, tags.reloadTags);
      else void clearFolderCardImage(pending.folderPath, library.loadFolderThumbnails);
    },

    /** The waiting confirmation was accepted: it closes before its command is answered. */
    async confirm(): Promise<void> {
      const { confirmation, closeConfirmation } = get().dialogs;
      closeConfirmation();
      if (!confirmation) return;
      switch (confirmation.kind) {
        case 'tag-deletion':
          return actions.deleteTag(confirmation.tag.id);
        case 'category-deletion':
          return actions.deleteCategory(confirmation.category.category);
        case 'playlist-deletion':
          return actions.deletePlaylist(confirmation.playlist.id);
        case 'item-deletion':
          return actions.deleteItems(confirmation.items.ids);
        case 'thumbnail-clear':
          return actions.clearThumbnail(confirmation.thumbnail);
      }
    },
  };
  return actions;
}

// The editing actions of the root view: one command each, then the affected lists
// are brought up to date; failures go to the console, and where the user must know, to an alert.

import type { Dispatch, SetStateAction } from 'react';
import { messageOf } from '../../lib/bridge';
import * as commands from '../../lib/commands';
import type { Playlist, PlaylistCounts, Tag, Video } from '../../lib/records';
import { storageKeys } from '../../lib/settings';
import type { PendingCategoryDeletion, PendingTagDeletion } from '../dialogs/Confirmations';
import { renameInOrder } from './category-order';

type Setter<T> = Dispatch<SetStateAction<T>>;

/** What the actions read and write of the root view; read anew at every call. */
export interface EditingContext {
  tags: readonly Tag[];
  allVideos: readonly Video[];
  playlists: readonly Playlist[];
  playlistCountMap: Readonly<Record<string, PlaylistCounts>>;
  openVideo: Video | null;
  audioItem: Video | null;
  activePlaylistId: string | null;
  addingTagIds: ReadonlySet<string>;
  pendingCategoryDeletion: PendingCategoryDeletion | null;
  setSelectedTags: Setter<readonly string[]>;
  setCategoryOrder: Setter<readonly string[]>;
  setCollapsedCategories: Setter<ReadonlySet<string>>;
  setSelectedCategory: Setter<string | null>;
  setAllVideos: Setter<readonly Video[]>;
  setOpenVideo: Setter<Video | null>;
  setAudioItem: Setter<Video | null>;
  setSelectedIds: Setter<readonly string[]>;
  setDeleteSelectMode: Setter<boolean>;
  setBatchThumbnailMode: Setter<boolean>;
  setBulkTagMode: Setter<boolean>;
  setBulkTag: Setter<Tag | null>;
  setAddingTagIds: Setter<ReadonlySet<string>>;
  setActivePlaylistId: Setter<string | null>;
  setPlaylistVideoIds: Setter<readonly string[]>;
  setPendingTagDeletion: Setter<PendingTagDeletion | null>;
  setPendingCategoryDeletion: Setter<PendingCategoryDeletion | null>;
  setPendingPlaylistDeletion: Setter<Playlist | null>;
  reloadLibrary: () => Promise<unknown>;
  reloadTags: () => Promise<void>;
  reloadPlaylists: () => Promise<void>;
  loadPlaylistVideos: (playlistId: string) => Promise<void>;
}

export type EditingActions = ReturnType<typeof createEditingActions>;

function alertFailure(prefix: string, error: unknown): void {
  console.error(prefix, error);
  window.alert(prefix + messageOf(error));
}

function storeNames(key: string, names: Iterable<string>): void {
  localStorage.setItem(key, JSON.stringify([...names]));
}

const patchItem = (id: string, patch: Partial<Video>) => (video: Video | null) =>
  video && video.id === id ? { ...video, ...patch } : video;

export function createEditingActions(get: () => EditingContext) {
  const actions = {
    async createTag(name: string, category: string) {
      try {
        await commands.createTag(name, category);
        await get().reloadTags();
      } catch (error) {
        console.error('Failed to create tag', error);
      }
    },

    requestTagDeletion(tagId: string) {
      const { tags, allVideos, setPendingTagDeletion } = get();
      const tag = tags.find((t) => t.id === tagId);
      if (!tag) return;
      const count = allVideos.filter((video) => video.tags.some((t) => t.id === tagId)).length;
      setPendingTagDeletion({ id: tag.id, name: tag.name, count });
    },

    async deleteTag(tagId: string) {
      const name = get().tags.find((t) => t.id === tagId)?.name;
      try {
        await commands.deleteTag(tagId);
      } catch (error) {
        alertFailure('タグの削除に失敗しました: ', error);
        return;
      }
      const context = get();
      if (name !== undefined) context.setSelectedTags((names) => names.filter((n) => n !== name));
      await Promise.all([context.reloadTags(), context.reloadLibrary()]);
    },

    requestCategoryDeletion(category: string) {
      const { tags, setPendingCategoryDeletion } = get();
      setPendingCategoryDeletion({ category, tagCount: tags.filter((tag) => tag.category === category).length });
    },

    async deleteCategory() {
      const { pendingCategoryDeletion: pending, setPendingCategoryDeletion, tags } = get();
      setPendingCategoryDeletion(null);
      if (!pending) return;
      const { category } = pending;
      const names = new Set(tags.filter((tag) => tag.category === category).map((tag) => tag.name));
      try {
        await commands.deleteCategory(category);
      } catch (error) {
        alertFailure('カテゴリの削除に失敗しました: ', error);
        return;
      }
      const context = get();
      context.setCategoryOrder((order) => {
        const next = order.filter((name) => name !== category);
        storeNames(storageKeys.categoryOrder.key, next);
        return next;
      });
      context.setCollapsedCategories((collapsed) => {
        if (!collapsed.has(category)) return collapsed;
        const next = new Set(collapsed);
        next.delete(category);
        storeNames(storageKeys.collapsedCategories.key, next);
        return next;
      });
      context.setSelectedCategory((selected) => (selected === category ? null : selected));
      context.setSelectedTags((selected) => selected.filter((name) => !names.has(name)));
      await Promise.all([context.reloadTags(), context.reloadLibrary()]);
    },

    async renameTag(tagId: string, newName: string) {
      const tag = get().tags.find((t) => t.id === tagId);
      const name = newName.trim();
      if (!tag || name === '' || name === tag.name) return;
      try {
        await commands.renameTag(tagId, name);
      } catch (error) {
        alertFailure('タグ名の変更に失敗しました: ', error);
        return;
      }
      const context = get();
      context.setSelectedTags((names) => names.map((n) => (n === tag.name ? name : n)));
      await Promise.all([context.reloadTags(), context.reloadLibrary()]);
    },

    async renameCategory(oldCategory: string, newName: string) {
      const name = newName.trim();
      if (name === '' || name === oldCategory) return;
      try {
        await commands.renameCategory(oldCategory, name);
      } catch (error) {
        alertFailure('カテゴリ名の変更に失敗しました: ', error);
        return;
      }
      const context = get();
      context.setCategoryOrder((order) => {
        const next = renameInOrder(order, oldCategory, name);
        storeNames(storageKeys.categoryOrder.key, next);
        return next;
      });
      context.setCollapsedCategories((collapsed) => {
        if (!collapsed.has(oldCategory)) return collapsed;
        const next = new Set(collapsed);
        next.delete(oldCategory);
        next.add(name);
        storeNames(storageKeys.collapsedCategories.key, next);
        return next;
      });
      context.setSelectedCategory((selected) => (selected === oldCategory ? name : selected));
      await context.reloadTags();
    },

    async updateRating(videoId: string, rating: number) {
      try {
        await commands.updateVideoRating(videoId, rating);
      } catch (error) {
        console.error('Failed to update rating', error);
        return;
      }
      const context = get();
      context.setAllVideos((videos) => videos.map((video) => (video.id === videoId ? { ...video, rating } : video)));
      context.setOpenVideo(patchItem(videoId, { rating }));
      context.setAudioItem(patchItem(videoId, { rating }));
    },

    /**
     * The core deletes record by record, so a failure part-way leaves the earlier records deleted:
     * the library is reloaded on failure too, so that no deleted item stays on screen, and the user is told.
     */
    async deleteItems(videoIds: readonly string[]) {
      const { setSelectedIds, setDeleteSelectMode, reloadLibrary, reloadPlaylists, activePlaylistId, loadPlaylistVideos } =
        get();
      let failure: unknown;
      try {
        await commands.deleteVideos([...videoIds]);
        setSelectedIds([]);
        setDeleteSelectMode(false);
      } catch (error) {
        failure = error;
      }
      // Deleted records also leave their playlists.
      await Promise.all([
        reloadLibrary(),
        reloadPlaylists(),
        activePlaylistId ? loadPlaylistVideos(activePlaylistId) : undefined,
      ]);
      if (failure !== undefined) {
        console.error('Failed to delete videos', failure);
        window.alert('動画の削除に失敗しました: ' + messageOf(failure));
      }
    },

    async renameItem(videoId: string, newName: string) {
      let newPath: string;
      try {
        newPath = await commands.renameVideo(videoId, newName);
      } catch (error) {
        alertFailure('名前の変更に失敗しました: ', error);
        return;
      }
      const context = get();
      await context.reloadLibrary();
      context.setOpenVideo(patchItem(videoId, { title: newName, videoUrl: newPath }));
      context.setAudioItem(patchItem(videoId, { title: newName, videoUrl: newPath }));
    },

    async updateAudioMetadata(videoId: string, artist: string | null, album: string | null) {
      try {
        await commands.updateVideoMetadata(videoId, artist, album);
      } catch (error) {
        alertFailure('メタデータの更新に失敗しました: ', error);
        return;
      }
      const context = get();
      await context.reloadLibrary();
      context.setAudioItem(patchItem(videoId, { artist, album }));
    },

    async createPlaylist(name: string) {
      try {
        await commands.createPlaylist(name);
        await get().reloadPlaylists();
      } catch (error) {
        console.error('Failed to create playlist:', error);
      }
    },

    requestPlaylistDeletion(playlistId: string) {
      const { playlists, setPendingPlaylistDeletion } = get();
      const playlist = playlists.find((p) => p.id === playlistId);
      if (playlist) setPendingPlaylistDeletion(playlist);
    },

    async deletePlaylist(playlistId: string) {
      try {
        await commands.deletePlaylist(playlistId);
      } catch (error) {
        alertFailure('プレイリストの削除に失敗しました: ', error);
        return;
      }
      const context = get();
      if (context.activePlaylistId === playlistId) {
        context.setActivePlaylistId(null);
        context.setPlaylistVideoIds([]);
      }
      await context.reloadPlaylists();
    },

    async renamePlaylist(playlistId: string, newName: string) {
      const name = newName.trim();
      if (name === '') return;
      try {
        await commands.renamePlaylist(playlistId, name);
      } catch (error) {
        alertFailure('プレイリスト名の変更に失敗しました: ', error);
        return;
      }
      await get().reloadPlaylists();
    },

    async addItemToPlaylist(playlistId: string, videoId: string) {
      try {
        await commands.addVideoToPlaylist(playlistId, videoId);
      } catch (error) {
        console.error('Failed to add video to playlist:', error);
        return;
      }
      const context = get();
      if (context.activePlaylistId === playlistId) await context.loadPlaylistVideos(playlistId);
      await context.reloadPlaylists();
    },

    async removeItemFromPlaylist(playlistId: string, videoId: string) {
      try {
        await commands.removeVideoFromPlaylist(playlistId, videoId);
      } catch (error) {
        console.error('Failed to remove video from playlist:', error);
        return;
      }
      const context = get();
      if (context.activePlaylistId === playlistId) await context.loadPlaylistVideos(playlistId);
      await context.reloadPlaylists();
    },

    /** The sidebar's add button: tags the open item, or starts the bulk tag mode with the tag. */
    async handleAddTag(tag: Tag) {
      const context = get();
      const item = context.openVideo;
      if (!item) {
        context.setDeleteSelectMode(false);
        context.setBatchThumbnailMode(false);
        context.setSelectedIds([]);
        context.setBulkTag(tag);
        context.setBulkTagMode(true);
        return;
      }
      if (item.tags.some((t) => t.id === tag.id) || context.addingTagIds.has(tag.id)) return;
      context.setAddingTagIds((ids) => new Set([...ids, tag.id]));
      let added = false;
      try {
        await commands.addTagToVideo(item.id, tag.id);
        added = true;
      } catch (error) {
        console.error('Failed to add tag', error);
      }
      const after = get();
      after.setAddingTagIds((ids) => {
        const next = new Set(ids);
        next.delete(tag.id);
        return next;
      });
      if (!added) return;
      after.setOpenVideo((video) =>
        video && video.id === item.id && !video.tags.some((t) => t.id === tag.id)
          ? { ...video, tags: [...video.tags, tag] }
          : video,
      );
      await after.reloadLibrary();
    },

    /** The player's tag chips. */
    async removeTagFromOpenItem(tag: Tag) {
      const item = get().openVideo;
      if (!item) return;
      try {
        await commands.removeTagFromVideo(item.id, tag.id);
      } catch (error) {
        console.error('Failed to remove tag', error);
        return;
      }
      const context = get();
      context.setOpenVideo((video) =>
        video && video.id === item.id ? { ...video, tags: video.tags.filter((t) => t.id !== tag.id) } : video,
      );
      await context.reloadLibrary();
    },

    /** The tag editor's chips. */
    async toggleItemTag(videoId: string, tag: Tag, add: boolean) {
      try {
        if (add) await commands.addTagToVideo(videoId, tag.id);
        else await commands.removeTagFromVideo(videoId, tag.id);
      } catch (error) {
        console.error('Failed to toggle tag:', error);
        window.alert((add ? 'タグの追加に失敗しました: ' : 'タグの削除に失敗しました: ') + messageOf(error));
        return;
      }
      const update = (video: Video | null) => {
        if (!video || video.id !== videoId) return video;
        if (add) return video.tags.some((t) => t.id === tag.id) ? video : { ...video, tags: [...video.tags, tag] };
        return { ...video, tags: video.tags.filter((t) => t.id !== tag.id) };
      };
      const context = get();
      context.setOpenVideo(update);
      context.setAudioItem(update);
      await context.reloadLibrary();
    },
  };
  return actions;
}

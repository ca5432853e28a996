// Derived views of the library besides the current list: per media type, per tag, per folder.

import { nameCollator } from '../lib/collator';
import { folderDisplayName, parentFolderOf } from '../lib/folder-key';
import type { PlaylistCounts, Video } from '../lib/records';
import type { MediaType } from '../lib/settings';
import { mediaTypeOf } from './current-list';

export function mediaTypeItems(allVideos: readonly Video[], mediaType: MediaType): Video[] {
  return allVideos.filter((video) => mediaTypeOf(video) === mediaType);
}

/** Items per tag id, in list order; a tag no item carries has no entry. */
export function itemsByTag(items: readonly Video[]): Map<string, Video[]> {
  const byTag = new Map<string, Video[]>();
  for (const video of items) {
    for (const tag of video.tags) {
      const group = byTag.get(tag.id);
      if (group) group.push(video);
      else byTag.set(tag.id, [video]);
    }
  }
  return byTag;
}

export function tagCounts(byTag: ReadonlyMap<string, readonly Video[]>): Map<string, number> {
  return new Map([...byTag].map(([tagId, items]) => [tagId, items.length]));
}

export function playlistCounts(
  countMap: Readonly<Record<string, PlaylistCounts>>,
  mediaType: MediaType,
): Record<string, number> {
  return Object.fromEntries(
    Object.entries(countMap).map(([id, counts]) => [id, mediaType === 'audio' ? counts.audio : counts.video]),
  );
}

/** Items per folder key, groups in the order their key first occurs. */
export function folderGroups(items: readonly Video[]): Map<string, Video[]> {
  const groups = new Map<string, Video[]>();
  for (const video of items) {
    const folder = parentFolderOf(video.videoUrl);
    const group = groups.get(folder);
    if (group) group.push(video);
    else groups.set(folder, [video]);
  }
  return groups;
}

const folderCollator = nameCollator({ numeric: true, sensitivity: 'base' });

/**
 * Folder keys ordered by their shown name, digit runs by value (Clip 2 before Clip 10), case and
 * accents ignored; equal names keep their first-seen order. Files without a folder are left out.
 */
export function sortedFolders(groups: ReadonlyMap<string, unknown>): string[] {
  const named = [...groups.keys()]
    .filter((folder) => folder !== '')
    .map((folder) => ({ folder, name: folderDisplayName(folder).toLowerCase() }));
  named.sort((a, b) => folderCollator.compare(a.name, b.name));
  return named.map(({ folder }) => folder);
}

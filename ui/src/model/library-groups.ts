// Derived views of the library besides the current list: per media type, per tag, per folder.

import { nameCollator } from '../lib/collator';
import { parentFolderOf } from '../lib/folder-key';
import { lastPiece } from '../lib/path-names';
import type { PlaylistCounts, Video } from '../lib/records';
import type { MediaType } from '../lib/settings';
import { inBatches, runToEnd, type Steps } from '../lib/slices';
import { mediaTypeOf } from './current-list';

/** The items of one media type, in library order. */
function* mediaTypeItemsSteps(allVideos: readonly Video[], mediaType: MediaType): Steps<Video[]> {
  const items: Video[] = [];
  yield* inBatches(allVideos.length, (from, to) => {
    for (let at = from; at < to; at++) {
      const video = allVideos[at] as Video;
      if (mediaTypeOf(video) === mediaType) items.push(video);
    }
  });
  return items;
}

/** Items per tag id, in list order; a tag no item carries has no entry. */
function* itemsByTagSteps(items: readonly Video[]): Steps<Map<string, Video[]>> {
  const byTag = new Map<string, Video[]>();
  yield* inBatches(items.length, (from, to) => {
    for (let at = from; at < to; at++) {
      const video = items[at] as Video;
      for (const tag of video.tags) {
        const group = byTag.get(tag.id);
        if (group) group.push(video);
        else byTag.set(tag.id, [video]);
      }
    }
  });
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
function* folderGroupsSteps(items: readonly Video[]): Steps<Map<string, Video[]>> {
  const groups = new Map<string, Video[]>();
  yield* inBatches(items.length, (from, to) => {
    for (let at = from; at < to; at++) {
      const video = items[at] as Video;
      const folder = parentFolderOf(video.videoUrl);
      const group = groups.get(folder);
      if (group) group.push(video);
      else groups.set(folder, [video]);
    }
  });
  return groups;
}

/** The groups of one media type that the views and the sidebar draw from. */
export interface LibraryGroups {
  items: readonly Video[];
  byTag: ReadonlyMap<string, readonly Video[]>;
  byFolder: ReadonlyMap<string, readonly Video[]>;
}

// Per library list and media type, so a library prepared in slices is not grouped again when drawn.
const groupsByLibrary = new WeakMap<readonly Video[], Map<MediaType, LibraryGroups>>();
// The media type last drawn: a newly loaded library is prepared for it.
let lastMediaType: MediaType | undefined;

export function libraryGroups(allVideos: readonly Video[], mediaType: MediaType): LibraryGroups {
  lastMediaType = mediaType;
  return groupsByLibrary.get(allVideos)?.get(mediaType) ?? runToEnd(libraryGroupsSteps(allVideos, mediaType));
}

/** Groups a newly loaded library, a slice at a time, for the media type last drawn. */
export function* prepareLibraryGroupsSteps(allVideos: readonly Video[]): Steps<void> {
  if (lastMediaType !== undefined) yield* libraryGroupsSteps(allVideos, lastMediaType);
}

function* libraryGroupsSteps(allVideos: readonly Video[], mediaType: MediaType): Steps<LibraryGroups> {
  const items = yield* mediaTypeItemsSteps(allVideos, mediaType);
  const groups = { items, byTag: yield* itemsByTagSteps(items), byFolder: yield* folderGroupsSteps(items) };
  let byType = groupsByLibrary.get(allVideos);
  if (!byType) {
    byType = new Map();
    groupsByLibrary.set(allVideos, byType);
  }
  byType.set(mediaType, groups);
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
    .map((folder) => ({ folder, name: lastPiece(folder).toLowerCase() }));
  named.sort((a, b) => folderCollator.compare(a.name, b.name));
  return named.map(({ folder }) => folder);
}

// The sidebar's lists: playlists by name, tag groups by the stored category order.

import type { Playlist, Tag } from '../lib/records';
import { nameCollator } from '../lib/collator';

const playlistCollator = nameCollator({ numeric: true, sensitivity: 'base' });

/** By name in the user's locale, digit runs by value (Clip 2 before Clip 10), case and accents ignored. */
export function sortPlaylistsByName(playlists: readonly Playlist[]): Playlist[] {
  return [...playlists].sort((a, b) => playlistCollator.compare(a.name, b.name));
}

export interface CategoryGroupEntry {
  category: string;
  tags: readonly Tag[];
}

const noTags: readonly Tag[] = [];

/**
 * One group per category of the order, with its related tags (sorted by name). While tags are
 * selected a group left without tags is dropped; otherwise every category shows, empty ones too.
 */
export function shownCategoryGroups(
  categoryOrder: readonly string[],
  relatedByCategory: ReadonlyMap<string, readonly Tag[]>,
  filtering: boolean,
): CategoryGroupEntry[] {
  const groups = categoryOrder.map((category) => ({ category, tags: relatedByCategory.get(category) ?? noTags }));
  return filtering ? groups.filter((group) => group.tags.length > 0) : groups;
}

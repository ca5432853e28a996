// Which tags and categories the sidebar and the Categories view offer while tags are selected:
// only those still useful to narrow the current list further.

import type { Tag, Video } from '../lib/records';
import { presentCategories } from './category-order';
import { nameCollator } from '../lib/collator';

const tagCollator = nameCollator({ sensitivity: 'base' });

/** Tags by name, case and accents ignored. */
export function sortTagsByName(tags: readonly Tag[]): Tag[] {
  return [...tags].sort((a, b) => tagCollator.compare(a.name, b.name));
}

/** Every tag while nothing is selected; else the selected ones and those some item still carries. */
export function relatedTags(
  tags: readonly Tag[],
  selectedTags: readonly string[],
  items: readonly Video[],
): readonly Tag[] {
  if (selectedTags.length === 0) return tags;
  const selected = new Set(selectedTags);
  const carried = new Set<string>();
  for (const item of items) for (const tag of item.tags) carried.add(tag.id);
  return tags.filter((tag) => selected.has(tag.name) || carried.has(tag.id));
}

/** Tags per category, each list sorted by name. */
export function tagsByCategory(tags: readonly Tag[]): Map<string, Tag[]> {
  const groups = new Map<string, Tag[]>();
  for (const tag of sortTagsByName(tags)) {
    const group = groups.get(tag.category);
    if (group) group.push(tag);
    else groups.set(tag.category, [tag]);
  }
  return groups;
}

export interface CategoryTab {
  category: string;
  count: number;
}

/**
 * The Categories view's tabs: the stored order, or the tag list's categories when the order is empty;
 * while tags are selected, categories without a related tag are left out.
 */
export function categoryTabs(
  categoryOrder: readonly string[],
  tags: readonly Tag[],
  related: readonly Tag[],
  selectedTags: readonly string[],
): CategoryTab[] {
  const names = categoryOrder.length > 0 ? categoryOrder : presentCategories(tags);
  const counts = new Map<string, number>();
  for (const tag of related) counts.set(tag.category, (counts.get(tag.category) ?? 0) + 1);
  const tabs = names.map((category) => ({ category, count: counts.get(category) ?? 0 }));
  return selectedTags.length > 0 ? tabs.filter((tab) => tab.count > 0) : tabs;
}

/** The category the view shows: the chosen one, else the first of the order, else of the tag list. */
export function shownCategory(
  selectedCategory: string | null,
  categoryOrder: readonly string[],
  tags: readonly Tag[],
): string | null {
  return selectedCategory ?? categoryOrder[0] ?? tags[0]?.category ?? null;
}

/** Each word with its first letter upper-cased, for the tabs. */
export function titleCaseWords(text: string): string {
  return text.replace(/(^|\s)(\S)/gu, (_, space: string, letter: string) => space + letter.toUpperCase());
}

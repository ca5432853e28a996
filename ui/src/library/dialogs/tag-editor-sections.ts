import { nameCollator } from '../../lib/collator';
import type { Tag } from '../../lib/records';

const tagNameCollator = nameCollator({});

export interface TagEditorSection {
  category: string;
  /** Sorted by name (plain locale comparison). */
  tags: Tag[];
  /** How many of the section's tags the item carries. */
  carried: number;
}

/**
 * Sections in the order of `categoryOrder` for the categories that have tags, then any other
 * category in the order it first occurs in the tag list.
 */
export function tagEditorSections(
  tags: readonly Tag[],
  categoryOrder: readonly string[],
  carriedIds: ReadonlySet<string>,
): TagEditorSection[] {
  const byCategory = new Map<string, Tag[]>();
  for (const tag of tags) {
    const group = byCategory.get(tag.category);
    if (group) group.push(tag);
    else byCategory.set(tag.category, [tag]);
  }
  const ordered = [
    ...categoryOrder.filter((category, at) => byCategory.has(category) && categoryOrder.indexOf(category) === at),
    ...[...byCategory.keys()].filter((category) => !categoryOrder.includes(category)),
  ];
  return ordered.map((category) => {
    const group = [...(byCategory.get(category) ?? [])].sort((a, b) => tagNameCollator.compare(a.name, b.name));
    return { category, tags: group, carried: group.filter((tag) => carriedIds.has(tag.id)).length };
  });
}

/** "k/n" while the item carries some of the section's tags, else n. */
export function sectionCount(section: TagEditorSection): string {
  return section.carried > 0 ? `${section.carried}/${section.tags.length}` : String(section.tags.length);
}

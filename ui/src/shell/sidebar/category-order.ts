// The sidebar's category order and collapsed groups, mirrored in browser storage as JSON arrays of
// names. Categories exist in the order before any tag uses them (a category made in the sidebar
// lives only there until a tag is created in it).

import type { Tag } from '../../lib/records';
import { readSetting, writeSetting } from '../../lib/settings';

/**
 * A stored list of names, or null when there is none usable. Text that is not JSON, or JSON that is
 * not an array of strings, counts as absent: the next write replaces it instead of the groups
 * staying hidden for good.
 */
export function parseStoredNames(stored: string | null): string[] | null {
  if (stored === null) return null;
  let value: unknown;
  try {
    value = JSON.parse(stored);
  } catch {
    return null;
  }
  if (!Array.isArray(value) || !value.every((name) => typeof name === 'string')) return null;
  return value as string[];
}

/** The distinct categories of a tag list in first-seen order. */
export function presentCategories(tags: readonly Tag[]): string[] {
  return [...new Set(tags.map((tag) => tag.category))];
}

export interface CategoryState {
  order: string[];
  collapsed: Set<string>;
}

/**
 * The state taken from the first tag list of the run: the stored order followed by the present
 * categories it lacks, and the stored collapsed set, or every present category collapsed on a
 * first run. Nothing is written here.
 */
export function firstCategoryState(
  tags: readonly Tag[],
  storedOrder: string | null,
  storedCollapsed: string | null,
): CategoryState {
  const present = presentCategories(tags);
  const order = parseStoredNames(storedOrder);
  const collapsed = parseStoredNames(storedCollapsed);
  return {
    order: order ? appendMissing(order, present) : present,
    collapsed: new Set(collapsed ?? present),
  };
}

/** A later tag list only appends the categories the order lacks; the same array when none is new. */
export function laterCategoryOrder(order: readonly string[], tags: readonly Tag[]): readonly string[] {
  return appendMissing(order, presentCategories(tags));
}

function appendMissing<T extends readonly string[]>(order: T, names: readonly string[]): T | string[] {
  const known = new Set(order);
  const missing = names.filter((name) => !known.has(name));
  return missing.length === 0 ? order : [...order, ...missing];
}

/** The collapsed set with the category flipped. */
export function toggledCollapse(collapsed: ReadonlySet<string>, category: string): Set<string> {
  const next = new Set(collapsed);
  if (!next.delete(category)) next.add(category);
  return next;
}

/** A category created in the sidebar: appended and collapsed; null when the order already has it. */
export function withNewCategory(state: Readonly<CategoryState>, name: string): CategoryState | null {
  if (state.order.includes(name)) return null;
  return { order: [...state.order, name], collapsed: new Set(state.collapsed).add(name) };
}

export function readStoredCategoryState(tags: readonly Tag[], storage: Storage = localStorage): CategoryState {
  return firstCategoryState(
    tags,
    readSetting('categoryOrder', storage),
    readSetting('collapsedCategories', storage),
  );
}

export function storeCategoryOrder(order: readonly string[], storage: Storage = localStorage): void {
  writeSetting('categoryOrder', JSON.stringify(order), storage);
}

export function storeCollapsedCategories(collapsed: ReadonlySet<string>, storage: Storage = localStorage): void {
  writeSetting('collapsedCategories', JSON.stringify([...collapsed]), storage);
}

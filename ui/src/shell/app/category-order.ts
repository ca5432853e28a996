// The sidebar's category order and collapsed groups, merged with each tag list the core answers.

import type { Tag } from '../../lib/records';

/** Distinct categories of a tag list in first-seen order. */
export function presentCategories(tags: readonly Tag[]): string[] {
  return [...new Set(tags.map((tag) => tag.category))];
}

/** A stored JSON list of names; undefined when nothing (or not a list) is stored. Throws when it is not JSON. */
export function parseStoredNames(stored: string | null): string[] | undefined {
  if (stored === null) return undefined;
  const value: unknown = JSON.parse(stored);
  return Array.isArray(value) ? value.map(String) : undefined;
}

/**
 * First merge of the run: the stored order followed by the present categories it lacks; the
 * stored collapsed set, or every present category on a first run. Throws when a key is not JSON.
 */
export function firstCategoryState(
  tags: readonly Tag[],
  storedOrder: string | null,
  storedCollapsed: string | null,
): { order: string[]; collapsed: Set<string> } {
  const present = presentCategories(tags);
  const order = parseStoredNames(storedOrder);
  const collapsed = parseStoredNames(storedCollapsed);
  return {
    order: order ? withoutRepeats([...order, ...present.filter((c) => !order.includes(c))]) : present,
    collapsed: new Set(collapsed ?? present),
  };
}

/** Later merges: the order with the present categories it lacks appended. */
export function appendNewCategories(order: readonly string[], tags: readonly Tag[]): string[] {
  const missing = presentCategories(tags).filter((category) => !order.includes(category));
  return missing.length === 0 ? [...order] : [...order, ...missing];
}

/** Renames a category in the order; when the new name already stands there it is kept once, in its own place. */
export function renameInOrder(order: readonly string[], from: string, to: string): string[] {
  if (order.includes(to)) return order.filter((name) => name !== from);
  return order.map((name) => (name === from ? to : name));
}

function withoutRepeats(names: readonly string[]): string[] {
  return [...new Set(names)];
}

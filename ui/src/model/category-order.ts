// The sidebar's category order and collapsed groups, merged with each tag list the core answers.

import type { Tag } from '../lib/records';

/** Distinct categories of a tag list in first-seen order. */
export function presentCategories(tags: readonly Tag[]): string[] {
  return [...new Set(tags.map((tag) => tag.category))];
}

/**
 * A stored JSON list of names; undefined when nothing usable is stored. Text that is not JSON, or
 * JSON that is not a list of names, counts as absent, so the groups still show and the next write
 * replaces the key instead of the sidebar losing its categories for good.
 */
export function parseStoredNames(stored: string | null): string[] | undefined {
  if (stored === null) return undefined;
  let value: unknown;
  try {
    value = JSON.parse(stored);
  } catch {
    return undefined;
  }
  return Array.isArray(value) && value.every((name) => typeof name === 'string') ? value : undefined;
}

/**
 * First merge of the run: the stored order followed by the present categories it lacks; the
 * stored collapsed set, or every present category on a first run.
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

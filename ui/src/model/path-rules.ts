// The path rules of a library import: each rule replaces every occurrence of its `from` text by its
// `to` text, left to right without overlap, a later rule working on the result of the earlier ones
// (the same replacement the core applies to the archive's paths).

import type { PathMapping } from '../lib/records';

/** The rules that take part: `from` not blank; both texts as typed, spaces included. */
export function activeRules(rules: readonly PathMapping[]): PathMapping[] {
  return rules.filter((rule) => rule.from.trim() !== '').map(({ from, to }) => ({ from, to }));
}

export function applyPathRules(path: string, rules: readonly PathMapping[]): string {
  return activeRules(rules).reduce((result, rule) => result.split(rule.from).join(rule.to), path);
}

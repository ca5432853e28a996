// Lists and sets held in React state are replaced, never changed in place.

/** One shared empty list, so that emptying a list twice does not count as a change. */
export const noIds: readonly string[] = [];

/** The set with or without the value; an update that changes nothing keeps the old set. */
export function withMember<T>(set: ReadonlySet<T>, value: T, member: boolean): ReadonlySet<T> {
  if (set.has(value) === member) return set;
  const next = new Set(set);
  if (member) next.add(value);
  else next.delete(value);
  return next;
}

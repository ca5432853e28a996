// Locale-aware title order as numeric ranks. Collating 100,000 titles takes a few hundred
// milliseconds, so the order is kept for the whole run and only titles never seen before are
// collated into it; reloading the library after an edit then costs a map lookup per item. The work
// is written as steps (lib/slices.ts), so a freshly loaded library is collated a slice at a time.

import { nameCollator } from '../lib/collator';
import { inBatches, runToEnd, sortSteps, type Steps } from '../lib/slices';

export class TitleOrder {
  private readonly collator: Intl.Collator;
  // Replaced whole, never changed in place: work paused between slices keeps reading the order it began with.
  private sorted: readonly string[] = [];
  private rankOf: ReadonlyMap<string, number> = new Map();

  constructor(locales?: string | string[]) {
    this.collator = nameCollator({}, locales);
  }

  /** The order's comparison of two titles: ranks follow it exactly. */
  readonly compare = (a: string, b: string): number => this.collator.compare(a, b);

  /** Rank of each title; titles the collator holds equal share a rank. */
  ranksOf(titles: readonly string[]): Float64Array {
    return runToEnd(this.rankSteps(titles));
  }

  *rankSteps(titles: readonly string[]): Steps<Float64Array> {
    const rankOf = yield* this.learnSteps(titles);
    const ranks = new Float64Array(titles.length);
    yield* inBatches(titles.length, (from, to) => {
      for (let at = from; at < to; at++) ranks[at] = rankOf.get(titles[at] as string) ?? 0;
    });
    return ranks;
  }

  /**
   * Collates the titles not seen before into the order; gives a rank table that holds every title.
   * When two runs overlap, the one that ends last sets the order: titles only the other one learnt
   * are learnt again when next asked for.
   */
  private *learnSteps(titles: readonly string[]): Steps<ReadonlyMap<string, number>> {
    const { sorted, rankOf } = this;
    const unseen = new Set<string>();
    yield* inBatches(titles.length, (from, to) => {
      for (let at = from; at < to; at++) {
        const title = titles[at] as string;
        if (!rankOf.has(title)) unseen.add(title);
      }
    });
    if (unseen.size === 0) return rankOf;
    const sortedUnseen = yield* sortSteps([...unseen], this.collator.compare);
    const merged = yield* this.mergeSteps(sorted, sortedUnseen);
    const ranks = yield* this.rankTableSteps(merged);
    this.sorted = merged;
    this.rankOf = ranks;
    return ranks;
  }

  /** Inserts sorted new titles by binary search: m·log n comparisons instead of a full re-sort. */
  private *mergeSteps(sorted: readonly string[], unseen: readonly string[]): Steps<string[]> {
    const merged: string[] = [];
    let taken = 0;
    yield* inBatches(unseen.length, (from, to) => {
      for (let at = from; at < to; at++) {
        const title = unseen[at] as string;
        const insertAt = this.insertionPoint(sorted, title, taken);
        for (let i = taken; i < insertAt; i++) merged.push(sorted[i] as string);
        merged.push(title);
        taken = insertAt;
      }
    });
    for (let i = taken; i < sorted.length; i++) merged.push(sorted[i] as string);
    return merged;
  }

  private insertionPoint(sorted: readonly string[], title: string, low: number): number {
    let high = sorted.length;
    while (low < high) {
      const middle = (low + high) >>> 1;
      if (this.collator.compare(sorted[middle] as string, title) <= 0) low = middle + 1;
      else high = middle;
    }
    return low;
  }

  private *rankTableSteps(sorted: readonly string[]): Steps<Map<string, number>> {
    const rankOf = new Map<string, number>();
    let rank = 0;
    yield* inBatches(sorted.length, (from, to) => {
      for (let at = from; at < to; at++) {
        const title = sorted[at] as string;
        const previous = sorted[at - 1];
        if (previous !== undefined && this.collator.compare(previous, title) !== 0) rank = at;
        rankOf.set(title, rank);
      }
    });
    return rankOf;
  }
}

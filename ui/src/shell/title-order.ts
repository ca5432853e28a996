// Locale-aware title order as numeric ranks. Collating 100,000 titles takes a few hundred
// milliseconds, so the order is kept for the whole run and only titles never seen before are
// collated into it; reloading the library after an edit then costs a map lookup per item.

import { nameCollator } from '../lib/collator';

export class TitleOrder {
  private readonly collator: Intl.Collator;
  private sorted: string[] = [];
  private readonly rankOf = new Map<string, number>();

  constructor(locales?: string | string[]) {
    this.collator = nameCollator({}, locales);
  }

  /** Rank of each title; titles the collator holds equal share a rank. */
  ranksOf(titles: readonly string[]): Float64Array {
    this.learn(titles);
    const ranks = new Float64Array(titles.length);
    titles.forEach((title, at) => {
      ranks[at] = this.rankOf.get(title) ?? 0;
    });
    return ranks;
  }

  private learn(titles: readonly string[]): void {
    const unseen = [...new Set(titles.filter((title) => !this.rankOf.has(title)))];
    if (unseen.length === 0) return;
    unseen.sort(this.collator.compare);
    this.sorted = this.mergedWith(unseen);
    this.assignRanks();
  }

  /** Inserts sorted new titles by binary search: m·log n comparisons instead of a full re-sort. */
  private mergedWith(unseen: readonly string[]): string[] {
    const merged: string[] = [];
    let from = 0;
    for (const title of unseen) {
      const at = this.insertionPoint(title, from);
      for (let i = from; i < at; i++) merged.push(this.sorted[i] as string);
      merged.push(title);
      from = at;
    }
    for (let i = from; i < this.sorted.length; i++) merged.push(this.sorted[i] as string);
    return merged;
  }

  private insertionPoint(title: string, low: number): number {
    let high = this.sorted.length;
    while (low < high) {
      const middle = (low + high) >>> 1;
      if (this.collator.compare(this.sorted[middle] as string, title) <= 0) low = middle + 1;
      else high = middle;
    }
    return low;
  }

  private assignRanks(): void {
    let rank = 0;
    this.sorted.forEach((title, at) => {
      const previous = this.sorted[at - 1];
      if (previous !== undefined && this.collator.compare(previous, title) !== 0) rank = at;
      this.rankOf.set(title, rank);
    });
  }
}

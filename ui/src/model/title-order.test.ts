import { describe, expect, it } from 'vitest';
import { TitleOrder } from './title-order';

const collator = new Intl.Collator('en');

describe('TitleOrder', () => {
  it('ranks titles learnt in several batches as one collation of them all', () => {
    const order = new TitleOrder('en');
    const batches = [
      ['delta', 'Alpha', 'charlie'],
      ['bravo', 'alpha', 'Échelle', 'zulu'],
      ['echo', 'a', 'Zulu', 'delta'],
    ];
    for (const batch of batches) order.ranksOf(batch);
    const all = [...new Set(batches.flat())];
    const ranks = order.ranksOf(all);
    const byRank = [...all].sort((x, y) => (ranks[all.indexOf(x)] as number) - (ranks[all.indexOf(y)] as number));
    expect(byRank).toEqual([...all].sort(collator.compare));
  });

  it('gives titles that collate equal the same rank', () => {
    const ranks = new TitleOrder('en').ranksOf(['cafe\u0301', 'bar', 'caf\u00e9']);
    expect(ranks[0]).toBe(ranks[2]);
    expect(ranks[1]).toBeLessThan(ranks[0] as number);
  });
});

describe('TitleOrder run in slices', () => {
  it('keeps each run consistent when another run learns titles while it is paused', () => {
    const order = new TitleOrder('en');
    const first = Array.from({ length: 2500 }, (_, at) => `title ${(at * 7919) % 2500}`);
    const paused = order.rankSteps(first);
    for (let step = 0; step < 5; step++) paused.next();
    // Meanwhile a reload learns other titles, which moves every rank.
    order.ranksOf(['a', 'title 1500x', 'zzz']);
    let step = paused.next();
    while (!step.done) step = paused.next();
    const ranks = step.value;
    const byRank = first.map((title, at) => ({ title, rank: ranks[at] as number })).sort((a, b) => a.rank - b.rank);
    expect(byRank.map(({ title }) => title)).toEqual([...first].sort(collator.compare));
    const all = [...first, 'a', 'title 1500x', 'zzz'];
    const allRanks = order.ranksOf(all);
    const allByRank = [...all].sort(
      (x, y) => (allRanks[all.indexOf(x)] as number) - (allRanks[all.indexOf(y)] as number),
    );
    expect(allByRank).toEqual([...all].sort(collator.compare));
  });
});

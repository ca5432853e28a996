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

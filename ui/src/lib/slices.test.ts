import { describe, expect, it } from 'vitest';
import { batchSize, runInSlices, runToEnd, sortSteps } from './slices';

describe('sortSteps', () => {
  it.each([0, 1, batchSize - 1, batchSize, 3 * batchSize + 5, 9000])(
    'sorts %i items stably, as the native sort does',
    (count) => {
      // Few distinct keys, so ties are many and their order shows.
      const items = Array.from({ length: count }, (_, at) => ({ key: (at * 7919) % 13, at }));
      const byKey = (a: { key: number }, b: { key: number }) => a.key - b.key;
      expect(runToEnd(sortSteps(items, byKey))).toEqual([...items].sort(byKey));
    },
  );
});

describe('runInSlices', () => {
  it('lets other tasks run between slices and gives the result', async () => {
    let ran = 0;
    function* work() {
      for (let at = 0; at < 5; at++) {
        const until = performance.now() + 5;
        while (performance.now() < until); // a few milliseconds of work per step
        yield;
      }
      return ran;
    }
    setTimeout(() => (ran = 1), 0);
    expect(await runInSlices(work(), 1)).toBe(1);
  });
});

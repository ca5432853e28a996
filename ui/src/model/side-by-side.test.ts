import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { sideBySide, type Outcome } from './side-by-side';

/**
 * How a fake file answers a try: "plays" and "fails" after `answerMs`; "plays alone" fails when
 * another try ran beside it (a busy machine), "stalls alone" fails beside others and never answers
 * alone; "hangs" never answers; "throws" rejects. A try that never answers ends at its limit, as the
 * web view's tests do.
 */
type Behaviour = 'plays' | 'fails' | 'plays alone' | 'stalls alone' | 'hangs' | 'throws';
type File = [name: string, behaviour: Behaviour, answerMs?: number];

const boundMs = 10_000;

/** Tries of fake files with the fake clock: which ran, with what limit, beside what, for how long. */
function fakeTries() {
  const running = new Set<{ crowded: boolean }>();
  const tries: { name: string; limitMs: number; crowded: boolean; spentMs: number }[] = [];
  let peak = 0;
  const attempt = ([name, behaviour, answerMs = 100]: File, limitMs: number) =>
    new Promise<boolean>((resolve, reject) => {
      const current = { crowded: running.size > 0 };
      for (const other of running) other.crowded = true;
      running.add(current);
      peak = Math.max(peak, running.size);
      const startedAt = Date.now();
      const settle = (playable: boolean | Error) => {
        if (!running.delete(current)) return;
        tries.push({ name, limitMs, crowded: current.crowded, spentMs: Date.now() - startedAt });
        if (playable instanceof Error) reject(playable);
        else resolve(playable);
      };
      setTimeout(() => settle(false), limitMs);
      const answers = behaviour !== 'hangs' && !(behaviour === 'stalls alone' && !current.crowded);
      if (!answers) return;
      setTimeout(() => {
        if (behaviour === 'throws') settle(new Error(`${name} load error`));
        else settle(behaviour === 'plays' || (behaviour === 'plays alone' && !current.crowded));
      }, answerMs);
    });
  return { attempt, tries, peak: () => peak };
}

/** Takes every outcome in order, as a run does, with the fake clock running. */
async function takeInOrder(files: File[], atOnce: number, oneAtATimeAfterRetry = false) {
  const fake = fakeTries();
  const work = sideBySide(files, fake.attempt, {
    atOnce,
    boundMs,
    succeeded: (playable) => playable,
    oneAtATimeAfterRetry,
    now: () => Date.now(),
  });
  const taken = (async () => {
    const outcomes: Outcome<boolean>[] = [];
    for (const at of files.keys()) outcomes.push(await work.outcomeOf(at));
    return outcomes;
  })();
  await vi.runAllTimersAsync();
  const outcomes = (await taken).map((outcome) => ('value' in outcome ? outcome.value : String(outcome.error)));
  return { ...fake, outcomes };
}

beforeEach(() => {
  vi.useFakeTimers();
});
afterEach(() => {
  vi.useRealTimers();
});

describe('work side by side, taken in order', () => {
  it('tries a few at once and hands the outcomes over in the order of the items', async () => {
    const files: File[] = Array.from({ length: 7 }, (_, at) => [`f${at}`, at % 3 ? 'plays' : 'fails', 700 - at * 100]);
    const { outcomes, peak, tries } = await takeInOrder(files, 3);
    expect(outcomes).toEqual([false, true, true, false, true, true, false]);
    expect(peak()).toBe(3);
    // Each file that failed had its last try alone.
    expect(
      tries
        .filter((entry) => !entry.crowded)
        .map((entry) => entry.name)
        .sort(),
    ).toEqual(['f0', 'f3', 'f6']);
  });

  it.each<[string, File[], number, (boolean | string)[], [string, number][]]>([
    [
      'a file that failed beside others is tried again alone, with what is left of its bound',
      [
        ['a', 'plays'],
        ['b', 'plays alone', 200],
        ['c', 'plays', 300],
      ],
      3,
      [true, true, true],
      [['b', 9_800]],
    ],
    [
      'a file that never answers is not tried again',
      [
        ['a', 'plays'],
        ['h', 'hangs'],
        ['c', 'plays'],
      ],
      3,
      [true, false, true],
      [],
    ],
    [
      'a retry that does not answer either ends with the bound',
      [
        ['a', 'plays'],
        ['s', 'stalls alone', 3_000],
        ['c', 'plays'],
      ],
      3,
      [true, false, true],
      [['s', 7_000]],
    ],
    [
      'a file that failed alone is not tried again',
      [
        ['a', 'plays'],
        ['w', 'fails'],
        ['c', 'plays'],
      ],
      1,
      [true, false, true],
      [],
    ],
    [
      'a rejected try is a failure, tried again alone like the others',
      [
        ['a', 'plays'],
        ['t', 'throws', 50],
      ],
      2,
      [true, 'Error: t load error'],
      [['t', 9_950]],
    ],
  ])('%s', async (_, files, atOnce, expected, retries) => {
    const { outcomes, tries } = await takeInOrder(files, atOnce);
    expect(outcomes).toEqual(expected);
    const again = tries.filter((entry) => entry.limitMs < boundMs);
    expect(again.map((entry) => [entry.name, entry.limitMs])).toEqual(retries);
    expect(again.every((entry) => !entry.crowded)).toBe(true);
    // One file holds the run up by its bound and no more, whatever its tries.
    for (const [name] of files) {
      const spent = tries.filter((entry) => entry.name === name).reduce((sum, entry) => sum + entry.spentMs, 0);
      expect(spent, name).toBeLessThanOrEqual(boundMs);
    }
  });

  it('takes a try that throws before it starts as a failure of that item alone', async () => {
    const tried: string[] = [];
    const attempt = (name: string) => {
      tried.push(name);
      if (name === 'b') throw new Error('no media element');
      return Promise.resolve(name);
    };
    const work = sideBySide(['a', 'b', 'c'], attempt, { atOnce: 1, boundMs });
    const outcomes = [];
    for (const at of [0, 1, 2]) outcomes.push(await work.outcomeOf(at));
    expect(outcomes).toEqual([{ value: 'a' }, { error: new Error('no media element') }, { value: 'c' }]);
    expect(tried).toEqual(['a', 'b', 'c']);
  });

  it('after a retry alone, tries the rest one at a time when asked to', async () => {
    const files: File[] = [
      ['a', 'plays alone', 100],
      ['b', 'plays', 300],
      ['c', 'plays', 300],
      ['d', 'plays'],
      ['e', 'plays'],
      ['f', 'plays'],
    ];
    const { outcomes, tries } = await takeInOrder(files, 3, true);
    expect(outcomes).toEqual([true, true, true, true, true, true]);
    // d took a's place when a failed; the retry waited for the tries under way, and e and f came after it.
    expect(tries.map((entry) => `${entry.name}${entry.crowded ? ' beside others' : ''}`)).toEqual([
      'a beside others',
      'd beside others',
      'b beside others',
      'c beside others',
      'a',
      'e',
      'f',
    ]);
  });
});

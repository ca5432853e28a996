// Work on several files at once whose outcomes are taken one after another, in the order of the
// files, so that what the user is shown never goes back. A file that failed while others were at work
// beside it is tried once more, alone, when its turn comes: a busy machine may have run it out of its
// time. All tries of one file share one time bound, so a file that never answers holds a run up by
// that bound and no more.

export type Outcome<R> = { value: R } | { error: unknown };

export interface SideBySideOptions<R> {
  /** Tries at work at once. */
  atOnce: number;
  /** The time all tries of one item may take together. */
  boundMs: number;
  /** Whether an answer is a success; a rejected try never is. Every answer is, when not given. */
  succeeded?: (value: R) => boolean;
  /** Once an item needed its try alone, the rest are tried one at a time as well. */
  oneAtATimeAfterRetry?: boolean;
  now?: () => number;
}

export interface SideBySide<R> {
  /** The outcome of the item at `at`; asked for in the order of the items. */
  outcomeOf(at: number): Promise<Outcome<R>>;
}

interface Tried<R> {
  outcome: Outcome<R>;
  spentMs: number;
  /** Another try was at work during this one. */
  crowded: boolean;
}

/**
 * Starts trying the items, `atOnce` at a time in their order; `attempt` is handed the time the try
 * may take.
 */
export function sideBySide<T, R>(
  items: readonly T[],
  attempt: (item: T, limitMs: number) => Promise<R>,
  options: SideBySideOptions<R>,
): SideBySide<R> {
  const { boundMs, succeeded = () => true, oneAtATimeAfterRetry = false, now = () => performance.now() } = options;
  let atOnce = Math.max(1, options.atOnce);
  let paused = false;
  let next = 0;
  const running = new Set<{ crowded: boolean }>();
  let onQuiet: (() => void) | undefined;
  const firstTries: Promise<Tried<R>>[] = [];

  async function tryOnce(item: T, limitMs: number): Promise<Tried<R>> {
    const current = { crowded: running.size > 0 };
    for (const other of running) other.crowded = true;
    running.add(current);
    const startedAt = now();
    let outcome: Outcome<R>;
    try {
      outcome = { value: await attempt(item, limitMs) };
    } catch (error) {
      outcome = { error };
    }
    const spentMs = now() - startedAt;
    running.delete(current);
    if (running.size === 0 && onQuiet) {
      onQuiet();
      onQuiet = undefined;
    }
    fill();
    return { outcome, spentMs, crowded: current.crowded };
  }

  function fill(): void {
    while (!paused && running.size < atOnce && next < items.length) {
      // Counted before the try starts: a try that fails at once fills in turn.
      const at = next;
      next += 1;
      firstTries[at] = tryOnce(items[at] as T, boundMs);
    }
  }

  function quiet(): Promise<void> {
    if (running.size === 0) return Promise.resolve();
    return new Promise<void>((resolve) => {
      onQuiet = resolve;
    });
  }

  const isSuccess = (outcome: Outcome<R>) => 'value' in outcome && succeeded(outcome.value);

  fill();
  return {
    // Items start in their order and the earlier ones have settled: the item asked for has started.
    async outcomeOf(at) {
      const first = await (firstTries[at] as Promise<Tried<R>>);
      const remainingMs = boundMs - first.spentMs;
      if (isSuccess(first.outcome) || !first.crowded || remainingMs <= 0) return first.outcome;
      paused = true;
      await quiet();
      const alone = await tryOnce(items[at] as T, remainingMs);
      if (oneAtATimeAfterRetry) atOnce = 1;
      paused = false;
      fill();
      return alone.outcome;
    },
  };
}

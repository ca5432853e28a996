// Long work on a whole library (parsing 100,000 records, collating their titles) is written as a
// generator that yields at checkpoints. The page runs it a slice at a time so that input and drawing
// go on between slices; tests and small inputs run it to its end at once. The loops themselves stay
// in plain functions called a batch at a time: the page's engine compiles a loop inside a generator
// several times slower.

/** Work that yields at checkpoints and returns its result at the end. */
export type Steps<T> = Generator<void, T, void>;

/** Items handled between two checkpoints: a fraction of a millisecond's work on a large library. */
export const batchSize = 2048;

/** Runs `work` to its end without pausing. */
export function runToEnd<T>(work: Steps<T>): T {
  for (;;) {
    const step = work.next();
    if (step.done) return step.value;
  }
}

/**
 * Runs `work` in slices of about `budgetMs`, letting the page handle input and draw in between. The
 * first slice, too, waits for a task of its own, so it never lengthens the task that asked for it
 * (the arrival of a large answer, the drawing of a first screen).
 */
export async function runInSlices<T>(work: Steps<T>, budgetMs = 30): Promise<T> {
  for (;;) {
    await nextTask();
    const until = performance.now() + budgetMs;
    do {
      const step = work.next();
      if (step.done) return step.value;
    } while (performance.now() < until);
  }
}

// Between slices the work waits for a zero timeout, which lets input, drawing and timers run,
// set from a message the page posts itself. Set straight from the previous timeout, the engine
// would hold each one back as nested (about 10 ms in the window, a third of a slice); from a
// message's task it fires at once.
const channel = new MessageChannel();
const waiting: (() => void)[] = [];
channel.port1.onmessage = () => setTimeout(waiting.shift() as () => void, 0);

function nextTask(): Promise<void> {
  return new Promise((resume) => {
    waiting.push(resume);
    channel.port2.postMessage(null);
  });
}

/** Calls `batch(from, to)` over the indices below `count`, a batch at a time, with a checkpoint after each. */
export function* inBatches(count: number, batch: (from: number, to: number) => void): Steps<void> {
  for (let from = 0; from < count; from += batchSize) {
    batch(from, Math.min(count, from + batchSize));
    yield;
  }
}

/** Sorts a copy of `items`, stably: runs sorted natively, then merged pairwise a batch at a time. */
export function* sortSteps<T>(items: readonly T[], compare: (a: T, b: T) => number): Steps<T[]> {
  let from: T[] = [];
  yield* inBatches(items.length, (start, end) => {
    for (const item of items.slice(start, end).sort(compare)) from.push(item);
  });
  let into = new Array<T>(items.length);
  for (let width = batchSize; width < items.length; width *= 2) {
    for (let left = 0; left < items.length; left += 2 * width) {
      const merge = {
        i: left,
        j: Math.min(left + width, items.length),
        k: left,
        middle: Math.min(left + width, items.length),
        end: Math.min(left + 2 * width, items.length),
      };
      while (merge.k < merge.end) {
        mergeBatch(from, into, merge, compare);
        yield;
      }
    }
    [from, into] = [into, from];
  }
  return from;
}

interface MergeState {
  /** Next of the left run, next of the right run, next place to fill. */
  i: number;
  j: number;
  k: number;
  middle: number;
  end: number;
}

/** Fills up to a batch of places of the merge of two sorted runs. */
function mergeBatch<T>(from: readonly T[], into: T[], merge: MergeState, compare: (a: T, b: T) => number): void {
  let { i, j, k } = merge;
  const { middle, end } = merge;
  const stop = Math.min(end, k + batchSize);
  for (; k < stop; k++) {
    // Ties take the left run first, which keeps the sort stable.
    if (i < middle && (j >= end || compare(from[i] as T, from[j] as T) <= 0)) into[k] = from[i++] as T;
    else into[k] = from[j++] as T;
  }
  merge.i = i;
  merge.j = j;
  merge.k = k;
}

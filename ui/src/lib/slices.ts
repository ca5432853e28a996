// Long work on a whole library (parsing 100,000 records, collating their titles) is written as a
// generator that yields at checkpoints. The page runs it a slice at a time so that input and drawing
// go on between slices; tests and small inputs run it to its end at once.

/** Work that yields at checkpoints and returns its result at the end. */
export type Steps<T> = Generator<void, T, void>;

/** How much work may run between two checkpoints: a fraction of a millisecond on a large library. */
export const checkpointEvery = 1024;

/** Whether a loop at index `at` has reached a checkpoint, where it yields. */
export const atCheckpoint = (at: number) => (at & (checkpointEvery - 1)) === 0;

/** Runs `work` to its end without pausing. */
export function runToEnd<T>(work: Steps<T>): T {
  for (;;) {
    const step = work.next();
    if (step.done) return step.value;
  }
}

/** Runs `work` in slices of about `budgetMs`, letting the page handle input and draw in between. */
export async function runInSlices<T>(work: Steps<T>, budgetMs = 30): Promise<T> {
  for (;;) {
    const until = performance.now() + budgetMs;
    do {
      const step = work.next();
      if (step.done) return step.value;
    } while (performance.now() < until);
    await new Promise((resume) => setTimeout(resume, 0));
  }
}

/** Sorts a copy of `items`, stably, yielding between runs and while merging them. */
export function* sortSteps<T>(items: readonly T[], compare: (a: T, b: T) => number): Steps<T[]> {
  let from: T[] = [];
  for (let start = 0; start < items.length; start += checkpointEvery) {
    const run = items.slice(start, start + checkpointEvery).sort(compare);
    for (const item of run) from.push(item);
    yield;
  }
  let into = new Array<T>(items.length);
  for (let width = checkpointEvery; width < items.length; width *= 2) {
    for (let left = 0; left < items.length; left += 2 * width) {
      const middle = Math.min(left + width, items.length);
      const end = Math.min(left + 2 * width, items.length);
      let i = left;
      let j = middle;
      for (let k = left; k < end; k++) {
        // Ties take the left run first, which keeps the sort stable.
        if (i < middle && (j >= end || compare(from[i] as T, from[j] as T) <= 0)) into[k] = from[i++] as T;
        else into[k] = from[j++] as T;
        if (atCheckpoint(k)) yield;
      }
    }
    [from, into] = [into, from];
  }
  return from;
}

import { act, createElement, type FunctionComponent } from 'react';
import { createRoot } from 'react-dom/client';

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

/** A React root in a container attached to the document, for tests that draw a component. */
export function mountTestRoot() {
  const container = document.createElement('div');
  document.body.append(container);
  const root = createRoot(container);
  return {
    container,
    draw<P extends object>(component: FunctionComponent<P>, props: P) {
      act(() => root.render(createElement(component, props)));
    },
    unmount() {
      act(() => root.unmount());
      container.remove();
    },
  };
}

/** Lets the page take its timers and answers: one turn of the event loop, or `ms` of it. */
export const settle = (ms = 0) =>
  act(async () => {
    await new Promise((resolve) => setTimeout(resolve, ms));
  });

/**
 * Waits for what a test expects to see. Answers and sliced work take turns of the event loop, and a
 * busy machine takes more of them, so the wait ends on the state or at one deadline kept by the clock.
 */
export async function settleUntil(ready: () => boolean) {
  for (const deadline = Date.now() + 20_000; !ready() && Date.now() < deadline;) await settle(10);
}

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

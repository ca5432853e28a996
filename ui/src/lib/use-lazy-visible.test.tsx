// @vitest-environment jsdom
import { act } from 'react';
import { createRoot } from 'react-dom/client';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { useLazyVisible } from './use-lazy-visible';

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

class FakeObserver {
  static all: FakeObserver[] = [];
  observed: Element[] = [];
  disconnected = false;
  constructor(
    private readonly callback: IntersectionObserverCallback,
    readonly options: IntersectionObserverInit = {},
  ) {
    FakeObserver.all.push(this);
  }
  observe(element: Element) {
    this.observed.push(element);
  }
  disconnect() {
    this.disconnected = true;
  }
  report(isIntersecting: boolean) {
    const entries = this.observed.map((target) => ({ target, isIntersecting }));
    act(() => this.callback(entries as IntersectionObserverEntry[], this as never));
  }
}

function Probe({ margin }: { margin?: string }) {
  const { ref, visible } = useLazyVisible(margin);
  return <div ref={ref}>{visible ? 'shown' : 'waiting'}</div>;
}

let host: HTMLElement;
beforeEach(() => {
  FakeObserver.all = [];
  (globalThis as { IntersectionObserver?: unknown }).IntersectionObserver = FakeObserver;
  host = document.createElement('div');
});
afterEach(() => {
  delete (globalThis as { IntersectionObserver?: unknown }).IntersectionObserver;
});

function render(margin?: string) {
  const root = createRoot(host);
  act(() => root.render(<Probe margin={margin} />));
  return root;
}

describe('useLazyVisible', () => {
  it('observes with a 200px margin and turns visible once the element comes near', () => {
    render();
    const observer = FakeObserver.all.at(-1)!;
    expect(observer.options.rootMargin).toBe('200px');
    expect(host.textContent).toBe('waiting');
    observer.report(false);
    expect(host.textContent).toBe('waiting');
    observer.report(true);
    expect(host.textContent).toBe('shown');
    expect(observer.disconnected).toBe(true);
  });

  it('stays visible after the element leaves again', () => {
    render('50px');
    const observer = FakeObserver.all.at(-1)!;
    expect(observer.options.rootMargin).toBe('50px');
    observer.report(true);
    observer.report(false);
    expect(host.textContent).toBe('shown');
    expect(FakeObserver.all.every((o) => o.disconnected)).toBe(true);
  });

  it('shows at once where the platform has no intersection observer', () => {
    delete (globalThis as { IntersectionObserver?: unknown }).IntersectionObserver;
    render();
    expect(host.textContent).toBe('shown');
  });
});

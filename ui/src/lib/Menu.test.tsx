// @vitest-environment jsdom
import { act } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { Menu, menuPlacement, type MenuAnchor } from './Menu';
import { mountTestRoot } from './test-root.test-util';

describe('menuPlacement in a 1280 x 720 window', () => {
  const window = { width: 1280, height: 720 };
  it.each<[string, MenuAnchor, { width: number; height: number }, { left: number; top: number }]>([
    ['opens at the pointer', { x: 100, y: 200 }, { width: 300, height: 80 }, { left: 100, top: 200 }],
    [
      'moves up and left by its size at the lower right corner',
      { x: 1279, y: 719 },
      { width: 300, height: 122 },
      { left: 980, top: 598 },
    ],
    ['moves only as far as it must', { x: 1100, y: 10 }, { width: 300, height: 80 }, { left: 980, top: 10 }],
    [
      'keeps its top-left corner in a window smaller than itself',
      { x: 5, y: 5 },
      { width: 1400, height: 800 },
      { left: 0, top: 0 },
    ],
    [
      'puts its lower right corner on the anchor when asked',
      { x: 1200, y: 650, corner: 'bottom-right' },
      { width: 208, height: 120 },
      { left: 992, top: 530 },
    ],
    [
      'and stays inside at the upper left',
      { x: 100, y: 50, corner: 'bottom-right' },
      { width: 208, height: 120 },
      { left: 0, top: 0 },
    ],
  ])('%s', (_, at, menu, place) => {
    expect(menuPlacement(at, menu, window)).toEqual(place);
  });
});

describe('Menu', () => {
  let mounted: ReturnType<typeof mountTestRoot>;
  let events: string[];
  beforeEach(() => {
    mounted = mountTestRoot();
    events = [];
  });
  afterEach(() => {
    mounted.unmount();
    vi.restoreAllMocks();
  });

  const draw = (at: MenuAnchor = { x: 10, y: 20 }) =>
    mounted.draw(Menu, {
      at,
      layer: 400,
      onClose: () => events.push('close'),
      'data-testid': 'menu',
      entries: [
        { label: 'first', run: () => events.push('first') },
        { label: 'second', run: () => events.push('second') },
      ],
    });
  const menu = () => document.querySelector<HTMLElement>('[data-testid="menu"]')!;

  it('lists its entries in order at its layer, and an entry closes the menu before it runs', () => {
    draw();
    expect([...menu().querySelectorAll('[role="menuitem"]')].map((entry) => entry.textContent)).toEqual([
      'first',
      'second',
    ]);
    expect(menu().parentElement!.style.zIndex).toBe('400');
    act(() => menu().querySelectorAll('button')[1]!.click());
    expect(events).toEqual(['close', 'second']);
  });

  it('closes on a click or a right-click beside it, not on one inside it', () => {
    draw();
    act(() => menu().click());
    act(() => menu().parentElement!.click());
    const rightClick = new MouseEvent('contextmenu', { bubbles: true, cancelable: true });
    act(() => menu().parentElement!.dispatchEvent(rightClick));
    expect([events, rightClick.defaultPrevented]).toEqual([['close', 'close'], true]);
  });

  it('is placed by the size it measures, inside the window', () => {
    vi.spyOn(HTMLElement.prototype, 'getBoundingClientRect').mockReturnValue({ width: 300, height: 90 } as DOMRect);
    draw({ x: innerWidth - 1, y: innerHeight - 1 });
    expect([menu().style.left, menu().style.top, menu().style.visibility]).toEqual([
      `${innerWidth - 300}px`,
      `${innerHeight - 90}px`,
      '',
    ]);
  });
});

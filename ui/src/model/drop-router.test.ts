// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import {
  createDropRouter,
  decideDrop,
  dropTargetFrom,
  imageHintAttribute,
  pagePoint,
  ringAttribute,
  type DropDecision,
  type DropTarget,
} from './drop-router';

function element(html: string): HTMLElement {
  document.body.innerHTML = html;
  return document.body.firstElementChild as HTMLElement;
}

function target(kind: DropTarget['kind'], key: string): DropTarget {
  return { kind, key, element: document.createElement('div') };
}

describe('the target under the pointer', () => {
  it.each([
    [{ x: 300, y: 150 }, 1.5, { x: 200, y: 100 }],
    [{ x: 300, y: 150 }, 0, { x: 300, y: 150 }],
    [{ x: 300, y: 150 }, undefined, { x: 300, y: 150 }],
  ])('physical %o at ratio %s is page point %o', (position, ratio, expected) => {
    expect(pagePoint(position, ratio)).toEqual(expected);
  });

  it('looks upward past empty markers, in marker order on each element, stopping before the body', () => {
    element(`<div data-folder-drop="/m/a" data-tag-drop="t1">
               <div data-video-drop=""><span id="inner">x</span></div>
             </div>`);
    const found = dropTargetFrom(document.getElementById('inner'));
    expect(found && { kind: found.kind, key: found.key }).toEqual({ kind: 'folder', key: '/m/a' });

    document.body.setAttribute('data-tag-drop', 'body');
    document.body.innerHTML = '<p id="plain">x</p>';
    expect(dropTargetFrom(document.getElementById('plain'))).toBeNull();
    document.body.removeAttribute('data-tag-drop');
  });
});

describe('what a drop means', () => {
  const card = target('video', 'v1');
  const tag = target('tag', 't1');
  const cases: [string, DropTarget | null, string[], number, DropDecision][] = [
    [
      'one program on the ffmpeg field',
      target('exec', 'ffmpeg'),
      ['/opt/ff/ffmpeg'],
      0,
      { kind: 'tool', tool: 'ffmpeg', path: '/opt/ff/ffmpeg' },
    ],
    [
      'one path on the player field, with no dwell',
      target('exec', 'externalPlayer'),
      ['/usr/bin/mpv'],
      0,
      { kind: 'tool', tool: 'externalPlayer', path: '/usr/bin/mpv' },
    ],
    ['two paths on a tool field', target('exec', 'ffmpeg'), ['/a/ffmpeg', '/a/ffprobe'], 900, { kind: 'nothing' }],
    ['a field of no known tool', target('exec', 'other'), ['/a/tool'], 900, { kind: 'nothing' }],
    ['an image on a card after 400 ms', card, ['/p/a.PNG'], 400, { kind: 'picture', target: card, path: '/p/a.PNG' }],
    ['an image on a card after 399 ms', card, ['/p/a.png'], 399, { kind: 'too-short', dwellMs: 399 }],
    [
      'a video and an image on a card',
      card,
      ['/m/v.mp4', '/p/a.jpg'],
      500,
      { kind: 'picture', target: card, path: '/p/a.jpg' },
    ],
    [
      'a video and an image on empty space',
      null,
      ['/m/v.mp4', '/p/a.jpg'],
      500,
      { kind: 'register', paths: ['/m/v.mp4'] },
    ],
    ['two images on a tag', tag, ['/p/1.webp', '/p/2.bmp'], 401, { kind: 'picture', target: tag, path: '/p/1.webp' }],
    ['only images on empty space', null, ['/p/1.gif'], 5000, { kind: 'nothing' }],
    ['a folder on a card', card, ['/m/folder'], 0, { kind: 'register', paths: ['/m/folder'] }],
  ];
  it.each(cases)('%s', (_, on, paths, dwell, expected) => {
    expect(decideDrop(on, paths, dwell)).toEqual(expected);
  });
});

describe('tracking a drag', () => {
  let now: number;
  let under: DropTarget | null;
  let dragging: boolean[];
  let decisions: DropDecision[];
  let router: ReturnType<typeof createDropRouter>;
  const at = { x: 10, y: 10 };

  beforeEach(() => {
    vi.useFakeTimers();
    now = 1_000;
    under = null;
    dragging = [];
    decisions = [];
    router = createDropRouter({
      targetAt: () => under,
      now: () => now,
      setDragging: (on) => dragging.push(on),
      act: async (decision) => {
        decisions.push(decision);
      },
    });
  });
  afterEach(() => vi.useRealTimers());

  const hint = () => document.querySelector(`[${imageHintAttribute}="1"]`);

  it('images alone ring the target and show the hint after the dwell, without the drop overlay', async () => {
    const tile = element('<div data-tag-drop="t1"></div>');
    under = { kind: 'tag', key: 't1', element: tile };
    router.enter({ paths: ['/p/a.png'], position: at });
    expect(dragging).toEqual([]);
    expect(tile.hasAttribute(ringAttribute)).toBe(true);
    vi.advanceTimersByTime(399);
    expect(hint()).toBeNull();
    vi.advanceTimersByTime(1);
    expect(hint()?.parentElement).toBe(tile);
    expect(tile.style.position).toBe('relative');

    now += 400;
    await router.drop({ paths: ['/p/a.png'], position: at });
    expect(decisions).toEqual([{ kind: 'picture', target: under, path: '/p/a.png' }]);
    expect(hint()).toBeNull();
    expect(tile.hasAttribute(ringAttribute)).toBe(false);
  });

  it('a mix of media and images shows the overlay and the ring but never the hint', () => {
    const card = element('<div data-video-drop="v1"></div>');
    under = { kind: 'video', key: 'v1', element: card };
    router.enter({ paths: ['/m/v.mp4', '/p/a.png'], position: at });
    vi.advanceTimersByTime(1_000);
    expect(dragging).toEqual([true]);
    expect(card.hasAttribute(ringAttribute)).toBe(true);
    expect(hint()).toBeNull();
    router.leave();
    expect(dragging).toEqual([true, false]);
    expect(card.hasAttribute(ringAttribute)).toBe(false);
  });

  it('the dwell runs on across elements of one target and restarts on another', async () => {
    document.body.innerHTML =
      '<div data-video-drop="v1"></div><div data-video-drop="v1"></div><div data-video-drop="v2"></div>';
    const [first, twin, other] = [...document.body.children] as [HTMLElement, HTMLElement, HTMLElement];
    under = { kind: 'video', key: 'v1', element: first };
    router.enter({ paths: ['/p/a.png'], position: at });
    now += 300;
    under = { kind: 'video', key: 'v1', element: twin };
    router.over({ position: at });
    now += 100;
    await router.drop({ paths: ['/p/a.png'], position: at });
    expect(decisions.at(-1)).toMatchObject({ kind: 'picture' });

    under = { kind: 'video', key: 'v1', element: first };
    router.enter({ paths: ['/p/a.png'], position: at });
    now += 300;
    under = { kind: 'video', key: 'v2', element: other };
    router.over({ position: at });
    now += 300;
    await router.drop({ paths: ['/p/a.png'], position: at });
    expect(decisions.at(-1)).toEqual({ kind: 'too-short', dwellMs: 300 });
  });
});

// Files dragged onto the window from outside: which marked element lies under the pointer, how it is
// highlighted while the drag rests there, and what the drop means. An image resting 400 ms on a folder,
// tag or item becomes its picture; one program dropped on a tool-path field of the settings becomes
// that tool's path; anything else goes to registration.

import type { DragOver, DropPosition, DroppedFiles } from '../lib/records';
import { isImagePath } from '../lib/media-kinds';

export type DropTargetKind = 'folder' | 'tag' | 'video' | 'exec';

export interface DropTarget {
  kind: DropTargetKind;
  /** The marker's value: a folder path, a tag id, an item id or a tool name. */
  key: string;
  element: HTMLElement;
}

/** The markers the views set, in the order they are looked for on each element. */
const markers: readonly [attribute: string, kind: DropTargetKind][] = [
  ['data-folder-drop', 'folder'],
  ['data-tag-drop', 'tag'],
  ['data-video-drop', 'video'],
  ['data-exec-drop', 'exec'],
];

/** How long the pointer rests on a target before an image drop counts and its hint shows. */
export const dropDwellMs = 400;

/** The tools whose path a drop on the settings' fields may set. */
export type ToolKey = 'ffmpeg' | 'externalPlayer';

const isToolKey = (key: string): key is ToolKey => key === 'ffmpeg' || key === 'externalPlayer';

/** The nearest marked element from `element` up to, not including, the body. */
export function dropTargetFrom(element: Element | null): DropTarget | null {
  for (let at = element; at && at !== document.body; at = at.parentElement) {
    if (!(at instanceof HTMLElement)) continue;
    for (const [attribute, kind] of markers) {
      const key = at.getAttribute(attribute);
      if (key) return { kind, key, element: at };
    }
  }
  return null;
}

/** A physical-pixel position as a page point; a ratio of 0 or none counts as 1. */
export function pagePoint(position: DropPosition, devicePixelRatio: number | undefined): DropPosition {
  const ratio = devicePixelRatio || 1;
  return { x: position.x / ratio, y: position.y / ratio };
}

/** The marked element under a drag's position; the hints let the pointer through, so they never hide it. */
export function findDropTarget(position: DropPosition | undefined): DropTarget | null {
  if (!position) return null;
  const { x, y } = pagePoint(position, window.devicePixelRatio);
  return dropTargetFrom(document.elementFromPoint(x, y));
}

export function targetKey(target: DropTarget | null): string | null {
  return target ? `${target.kind}:${target.key}` : null;
}

export type DropDecision =
  /** One path on a tool field: it becomes the tool's path once it proves to be a program. */
  | { kind: 'tool'; tool: ToolKey; path: string }
  /** The first image becomes the target's picture. */
  | { kind: 'picture'; target: DropTarget; path: string }
  /** Images on a target before the dwell ran out: the whole drop is ignored. */
  | { kind: 'too-short'; dwellMs: number }
  | { kind: 'register'; paths: string[] }
  | { kind: 'nothing' };

/**
 * What a drop means. A tool field takes exactly one path (whether it is a program is asked of the
 * core: on this system programs have no ".exe"); a folder, tag or item takes the first image after the
 * dwell, and then the rest of the drop is ignored; elsewhere the paths that are not images register.
 */
export function decideDrop(target: DropTarget | null, paths: readonly string[], dwellMs: number): DropDecision {
  if (target?.kind === 'exec') {
    const [path, ...more] = paths;
    return path !== undefined && more.length === 0 && isToolKey(target.key)
      ? { kind: 'tool', tool: target.key, path }
      : { kind: 'nothing' };
  }
  const image = paths.find(isImagePath);
  if (target && image !== undefined) {
    return dwellMs < dropDwellMs ? { kind: 'too-short', dwellMs } : { kind: 'picture', target, path: image };
  }
  const others = paths.filter((path) => !isImagePath(path));
  return others.length > 0 ? { kind: 'register', paths: others } : { kind: 'nothing' };
}

/** What the router needs of the page around it. */
export interface DropRouterEnv {
  targetAt(position: DropPosition | undefined): DropTarget | null;
  now(): number;
  setDragging(on: boolean): void;
  /** Carries out a drop's decision; the router has already reset its highlight. */
  act(decision: DropDecision): Promise<void>;
}

/** The mark of the highlighted target; its look lives in index.css. */
export const ringAttribute = 'data-drop-ring';
export const imageHintAttribute = 'data-image-drop-overlay';

const positioned: ReadonlySet<string> = new Set(['relative', 'absolute', 'fixed', 'sticky']);

/** The "set as thumbnail" hint laid over a target. */
function makeImageHint(): HTMLElement {
  const hint = document.createElement('div');
  hint.setAttribute(imageHintAttribute, '1');
  hint.className =
    'image-drop-hint @container pointer-events-none absolute inset-0 z-20 flex items-center justify-center rounded-xl bg-black/60';
  const label = document.createElement('span');
  // One line at every tile size: the eleven full-width characters shrink below their usual size only
  // where the tile is too narrow for them (each is one em wide; the rest is the pill's inner space).
  label.className =
    'whitespace-nowrap rounded-full bg-black/40 px-3 py-1.5 font-bold text-white drop-shadow-lg ' +
    'text-[length:min(0.875rem,calc((100cqw_-_2.5rem)/11))] sm:text-[length:min(1rem,calc((100cqw_-_2.5rem)/11))]';
  label.textContent = '画像をサムネイルに設定';
  hint.append(label);
  return hint;
}

/**
 * The router over one window's drag events. Its state lives from an "enter" to the "leave" or drop
 * that follows; only "enter" sets the all-images flag, so an "over" without one keeps the last value.
 */
export function createDropRouter(env: DropRouterEnv) {
  let highlighted: HTMLElement | null = null;
  let lastKey: string | null = null;
  let hoverStart = 0;
  let allImages = false;
  let hintTimer: ReturnType<typeof setTimeout> | undefined;
  let hint: HTMLElement | null = null;

  function removeHint() {
    clearTimeout(hintTimer);
    hintTimer = undefined;
    hint?.remove();
    hint = null;
  }

  function showHint(element: HTMLElement) {
    // The hint covers its target, so the target must be positioned.
    if (!positioned.has(getComputedStyle(element).position)) element.style.position = 'relative';
    hint = makeImageHint();
    element.append(hint);
  }

  function highlight(element: HTMLElement | null) {
    if (element === highlighted) return;
    removeHint();
    highlighted?.removeAttribute(ringAttribute);
    highlighted = element;
    if (!element) return;
    element.setAttribute(ringAttribute, '1');
    if (allImages) {
      hintTimer = setTimeout(() => {
        if (highlighted === element) showHint(element);
      }, dropDwellMs);
    }
  }

  function reset() {
    highlight(null);
    lastKey = null;
    hoverStart = 0;
  }

  function track(position: DropPosition) {
    if (!allImages) env.setDragging(true);
    const target = env.targetAt(position);
    const key = targetKey(target);
    if (key !== lastKey) {
      lastKey = key;
      hoverStart = target ? env.now() : 0;
    }
    highlight(target?.element ?? null);
  }

  return {
    enter({ paths, position }: DroppedFiles) {
      allImages = paths.length > 0 && paths.every(isImagePath);
      track(position);
    },
    over({ position }: DragOver) {
      track(position);
    },
    leave() {
      env.setDragging(false);
      allImages = false;
      reset();
    },
    drop({ paths, position }: DroppedFiles): Promise<void> {
      const dwellMs = hoverStart === 0 ? 0 : env.now() - hoverStart;
      reset();
      allImages = false;
      return env.act(decideDrop(env.targetAt(position), paths, dwellMs));
    },
  };
}

export type DropRouter = ReturnType<typeof createDropRouter>;

import { useLayoutEffect, useRef, useState, type ReactNode } from 'react';
import { createPortal } from 'react-dom';

export interface MenuEntry {
  label: string;
  icon?: ReactNode;
  run: () => void;
}

/** A point in window pixels, and which corner of the menu sits on it (the top-left unless told). */
export interface MenuAnchor {
  x: number;
  y: number;
  corner?: 'top-left' | 'bottom-right';
}

interface Size {
  width: number;
  height: number;
}

/** The menu's corner on the anchor, moved up and left as far as it takes to keep the whole menu inside the window. */
export function menuPlacement(at: MenuAnchor, menu: Size, window: Size): { left: number; top: number } {
  const fromEnd = at.corner === 'bottom-right';
  const left = fromEnd ? at.x - menu.width : at.x;
  const top = fromEnd ? at.y - menu.height : at.y;
  return {
    left: Math.max(0, Math.min(left, window.width - menu.width)),
    top: Math.max(0, Math.min(top, window.height - menu.height)),
  };
}

export interface MenuProps {
  at: MenuAnchor;
  /** Its place in the layer table (lib/layers). */
  layer: number;
  entries: readonly MenuEntry[];
  onClose: () => void;
  'data-testid'?: string;
}

const stopClick = (event: { stopPropagation: () => void }) => event.stopPropagation();

/**
 * Every menu of the page, over a transparent layer that closes it on any click or right-click
 * beside it; an entry closes it, then runs. It is placed in the body: inside a view with a transform
 * (the player's rising animation leaves one), "fixed" would be measured from that view instead of the
 * window. It is measured before it is painted and placed by its real size.
 */
export function Menu({ at, layer, entries, onClose, 'data-testid': testId }: MenuProps) {
  const menu = useRef<HTMLDivElement>(null);
  const [size, setSize] = useState<Size | null>(null);
  useLayoutEffect(() => {
    const box = menu.current?.getBoundingClientRect();
    if (box) setSize({ width: box.width, height: box.height });
  }, []);
  const place = size
    ? menuPlacement(at, size, { width: window.innerWidth, height: window.innerHeight })
    : { left: 0, top: 0 };
  return createPortal(
    <div
      className="fixed inset-0"
      style={{ zIndex: layer }}
      onClick={onClose}
      onContextMenu={(event) => {
        event.preventDefault();
        onClose();
      }}
    >
      <div
        ref={menu}
        role="menu"
        className="absolute min-w-52 overflow-hidden rounded-lg border border-surface-hover bg-surface py-1 text-sm text-text-primary shadow-xl"
        style={{ ...place, visibility: size ? undefined : 'hidden' }}
        onClick={stopClick}
        data-testid={testId}
      >
        {entries.map((entry) => (
          <button
            key={entry.label}
            type="button"
            role="menuitem"
            className="flex w-full items-center gap-2 px-3 py-2 text-left whitespace-nowrap hover:bg-surface-hover"
            onClick={() => {
              onClose();
              entry.run();
            }}
          >
            {entry.icon}
            {entry.label}
          </button>
        ))}
      </div>
    </div>,
    document.body,
  );
}

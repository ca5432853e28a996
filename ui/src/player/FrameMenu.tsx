import { Bookmark, Camera } from 'lucide-react';
import { useLayoutEffect, useRef, useState } from 'react';
import { createPortal } from 'react-dom';
import { frameMenuPlacement } from './controls';
import { layers } from '../lib/layers';

interface FrameMenuProps {
  at: { x: number; y: number };
  onClose: () => void;
  onCopyFrame: () => void;
  onAddBookmark: () => void;
}

/**
 * The picture's context menu, over a transparent layer that closes it on any click. It is placed in
 * the body: inside the player, whose rising animation leaves a transform, "fixed" would be measured
 * from the player instead of the window, and the menu would open away from the pointer.
 */
export function FrameMenu({ at, onClose, onCopyFrame, onAddBookmark }: FrameMenuProps) {
  const menu = useRef<HTMLDivElement>(null);
  // Measured before it is painted, so that a menu larger than the rule assumes still stays inside.
  const [size, setSize] = useState<{ width: number; height: number }>();
  useLayoutEffect(() => {
    const box = menu.current?.getBoundingClientRect();
    if (box) setSize({ width: box.width, height: box.height });
  }, []);
  const { left, top } = frameMenuPlacement(at.x, at.y, window.innerWidth, window.innerHeight, size);
  return createPortal(
    <div
      className="fixed inset-0"
      style={{ zIndex: layers.notice }}
      onClick={onClose}
      onContextMenu={(event) => {
        event.preventDefault();
        onClose();
      }}
    >
      <div
        ref={menu}
        className="absolute min-w-[260px] overflow-hidden rounded-lg border border-surface-hover bg-surface py-1 text-sm shadow-xl"
        style={{ left, top }}
        onClick={(event) => event.stopPropagation()}
        data-testid="frame-menu"
      >
        <button type="button" className="flex w-full items-center gap-2 whitespace-nowrap px-3 py-2 text-left hover:bg-surface-hover" onClick={onCopyFrame}>
          <Camera size={16} />
          現在のフレームをクリップボードにコピー
        </button>
        <button
          type="button"
          className="flex w-full items-center gap-2 whitespace-nowrap px-3 py-2 text-left hover:bg-surface-hover"
          onClick={() => {
            onClose();
            onAddBookmark();
          }}
        >
          <Bookmark size={16} />
          このシーンを Bookmark Scenes に追加
        </button>
      </div>
    </div>,
    document.body,
  );
}

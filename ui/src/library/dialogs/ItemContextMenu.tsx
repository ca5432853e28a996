import type { Playlist } from '../../lib/records';
import { contextMenuPosition } from './dialog-texts';
import { layers } from '../../lib/layers';
import type { ContextMenuTarget } from '../../state/use-dialogs';

export interface ItemContextMenuProps {
  menu: ContextMenuTarget;
  /** The active playlist when it is among the playlists; its entry is offered for items only. */
  activePlaylist: Playlist | null;
  onClose: () => void;
  onImageFromClipboard: (menu: ContextMenuTarget) => void;
  onRemoveFromPlaylist: (playlistId: string, videoId: string) => void;
}

export function ItemContextMenu({ menu, activePlaylist, onClose, onImageFromClipboard, onRemoveFromPlaylist }: ItemContextMenuProps) {
  const { left, top } = contextMenuPosition(menu.x, menu.y, window.innerWidth, window.innerHeight);
  const entry = 'block w-full px-4 py-2 text-left text-sm hover:bg-surface-hover';
  return (
    <>
      <div
        className="fixed inset-0"
        style={{ zIndex: layers.menuClickCatcher }}
        onClick={onClose}
        onContextMenu={(event) => {
          event.preventDefault();
          onClose();
        }}
      />
      <div
        role="menu"
        data-testid="item-context-menu"
        className="fixed min-w-[260px] overflow-hidden rounded-lg border border-surface-hover bg-surface py-1 text-text-primary shadow-2xl"
        style={{ zIndex: layers.notice, left, top }}
      >
        <button
          type="button"
          role="menuitem"
          className={entry}
          onClick={() => {
            onImageFromClipboard(menu);
            onClose();
          }}
        >
          クリップボードの画像をサムネにする
        </button>
        {menu.kind === 'video' && activePlaylist && (
          <button
            type="button"
            role="menuitem"
            className={entry}
            onClick={() => {
              onRemoveFromPlaylist(activePlaylist.id, menu.videoId);
              onClose();
            }}
          >
            「{activePlaylist.name}」から除く
          </button>
        )}
      </div>
    </>
  );
}

import { layers } from '../../lib/layers';
import { Menu, type MenuEntry } from '../../lib/Menu';
import type { Playlist } from '../../lib/records';
import type { ContextMenuTarget } from '../../state/use-dialogs';

export interface ItemContextMenuProps {
  menu: ContextMenuTarget;
  /** The active playlist when it is among the playlists; its entry is offered for items only. */
  activePlaylist: Playlist | null;
  onClose: () => void;
  onImageFromClipboard: (menu: ContextMenuTarget) => void;
  onRemoveFromPlaylist: (playlistId: string, videoId: string) => void;
}

export function ItemContextMenu({
  menu,
  activePlaylist,
  onClose,
  onImageFromClipboard,
  onRemoveFromPlaylist,
}: ItemContextMenuProps) {
  const entries: MenuEntry[] = [{ label: 'クリップボードの画像をサムネにする', run: () => onImageFromClipboard(menu) }];
  if (menu.kind === 'video' && activePlaylist) {
    entries.push({
      label: `「${activePlaylist.name}」から除く`,
      run: () => onRemoveFromPlaylist(activePlaylist.id, menu.videoId),
    });
  }
  return (
    <Menu
      at={{ x: menu.x, y: menu.y }}
      layer={layers.notice}
      entries={entries}
      onClose={onClose}
      data-testid="item-context-menu"
    />
  );
}

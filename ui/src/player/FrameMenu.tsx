import { Bookmark, Camera } from 'lucide-react';
import { layers } from '../lib/layers';
import { Menu, type MenuAnchor } from '../lib/Menu';

interface FrameMenuProps {
  at: MenuAnchor;
  onClose: () => void;
  onCopyFrame: () => void;
  onAddBookmark: () => void;
}

/** The picture's context menu. */
export function FrameMenu({ at, onClose, onCopyFrame, onAddBookmark }: FrameMenuProps) {
  return (
    <Menu
      at={at}
      layer={layers.notice}
      onClose={onClose}
      data-testid="frame-menu"
      entries={[
        { icon: <Camera size={16} />, label: '現在のフレームをクリップボードにコピー', run: onCopyFrame },
        { icon: <Bookmark size={16} />, label: 'このシーンを Bookmark Scenes に追加', run: onAddBookmark },
      ]}
    />
  );
}

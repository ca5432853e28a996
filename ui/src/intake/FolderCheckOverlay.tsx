import { LoaderCircle } from 'lucide-react';
import { layers } from '../lib/layers';
import { ModalFrame } from '../lib/ModalFrame';

/** Shown while a folder's files are listed for the new-files dialog. */
export function FolderCheckOverlay() {
  return (
    <ModalFrame
      layer={layers.dialog}
      backdrop="bg-black/50 backdrop-blur-xs"
      data-testid="folder-check-overlay"
      className="flex items-center gap-3 rounded-xl bg-surface px-6 py-4 text-text-primary shadow-2xl"
    >
      <LoaderCircle size={22} className="animate-spin text-accent" />
      <span className="text-sm">フォルダを確認中...</span>
    </ModalFrame>
  );
}

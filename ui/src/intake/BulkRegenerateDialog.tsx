import { Grid2x2, RefreshCw, Square } from 'lucide-react';
import type { ReactNode } from 'react';
import { currentThumbnailPreset } from '../lib/settings';
import { ClosableDialog } from './ClosableDialog';
import { layers } from '../lib/layers';

export interface BulkRegenerateDialogProps {
  selectedCount: number;
  onRegenerate: (quad: boolean) => void;
  onClose: () => void;
}

/** The choice between one frame and four for the selected items' new thumbnails. */
export function BulkRegenerateDialog({ selectedCount, onRegenerate, onClose }: BulkRegenerateDialogProps) {
  const preset = currentThumbnailPreset();
  return (
    <ClosableDialog
      layer={layers.dialog}
      label="Batch thumbnail"
      testId="bulk-regenerate-dialog"
      cardClass="max-w-sm p-6"
      onClose={onClose}
    >
      <div className="mb-4 flex items-center gap-2">
        <RefreshCw size={20} className="text-accent" />
        <h2 className="text-lg font-semibold">Batch thumbnail</h2>
        <span className="ml-auto rounded bg-background px-2 py-0.5 font-mono text-xs text-text-secondary">
          {preset.width}×{preset.height}
        </span>
      </div>
      <p className="mb-5 text-sm leading-relaxed text-text-secondary">
        選択された <span className="font-bold text-accent">{selectedCount} 本</span> の動画のサムネイルを再生成します。
        生成モードを選択してください。
      </p>
      <div className="mb-5 grid grid-cols-2 gap-3">
        <Choice icon={<Square size={32} />} label="単一フレーム" onClick={() => onRegenerate(false)} />
        <Choice icon={<Grid2x2 size={32} />} label="4分割フレーム" onClick={() => onRegenerate(true)} />
      </div>
      <div className="flex justify-end">
        <button
          type="button"
          className="rounded-lg px-4 py-2 text-sm text-text-secondary hover:bg-surface-hover"
          onClick={onClose}
        >
          キャンセル
        </button>
      </div>
    </ClosableDialog>
  );
}

function Choice({ icon, label, onClick }: { icon: ReactNode; label: string; onClick: () => void }) {
  return (
    <button
      type="button"
      onClick={onClick}
      className="flex flex-col items-center gap-3 rounded-xl border-2 border-surface-hover bg-background px-3 py-5 text-sm font-semibold transition-colors hover:border-accent hover:text-accent"
    >
      {icon}
      {label}
    </button>
  );
}

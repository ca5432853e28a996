import type { ScanProgress } from '../../lib/records';
import { scanStripLabel, scanStripPercent } from '../../model/item-display';

export function ScanStrip({ progress }: { progress: ScanProgress }) {
  return (
    <div className="shrink-0 px-4 py-2 text-xs">
      <div className="flex justify-between gap-4">
        <span className="truncate">{scanStripLabel(progress)}</span>
        <span className="shrink-0">
          {progress.current} / {progress.total}
        </span>
      </div>
      <div className="mt-1 h-1.5 rounded bg-surface-hover">
        <div className="h-full rounded bg-accent transition-all" style={{ width: `${scanStripPercent(progress)}%` }} />
      </div>
    </div>
  );
}

import type { ScanProgress } from '../lib/records';
import { layers } from '../lib/layers';

export interface ProgressOverlayProps {
  scanRunning: boolean;
  addRunning: boolean;
  dragging: boolean;
  progress: ScanProgress | null;
  /** The ffmpeg path validated: the core probes and draws. */
  ffmpegInUse: boolean;
}

export function progressTitle(scanRunning: boolean, progress: ScanProgress | null): string {
  if (scanRunning) return 'フォルダをスキャン中...';
  return progress?.stage === 'thumbnail' ? 'サムネイル生成中...' : '動画を追加中...';
}

export function progressPercent(progress: ScanProgress): number {
  return (progress.current / Math.max(1, progress.total)) * 100;
}

/** The registration's progress panel in the lower right corner; hidden while files are dragged in. */
export function ProgressOverlay({ scanRunning, addRunning, dragging, progress, ffmpegInUse }: ProgressOverlayProps) {
  if (!(scanRunning || addRunning) || dragging) return null;
  return (
    <div
      role="status"
      data-testid="progress-overlay"
      className="panel-fade-in fixed bottom-6 right-6 w-80 rounded-2xl border border-surface-hover bg-surface/90 p-4 text-text-primary shadow-2xl backdrop-blur-md"
      style={{ zIndex: layers.progress }}
    >
      <div className="flex items-center gap-3">
        <span className="progress-spin h-5 w-5 shrink-0 rounded-full border-2 border-accent border-t-transparent" />
        <span data-testid="progress-title" className="min-w-0 flex-1 truncate text-sm font-semibold">
          {progressTitle(scanRunning, progress)}
        </span>
        {progress && (
          <span
            data-testid="progress-count"
            className="shrink-0 rounded bg-surface-hover px-2 py-0.5 font-mono text-xs"
          >
            {progress.current} / {progress.total}
          </span>
        )}
      </div>
      {ffmpegInUse && (
        <div className="mt-2 inline-flex items-center gap-2 rounded-full bg-green-500/15 px-2 py-0.5 text-xs text-green-500">
          <span className="progress-pulse h-2 w-2 rounded-full bg-green-500" />
          FFmpeg 使用中…
        </div>
      )}
      {progress && (
        <>
          <div className="mt-3 h-1.5 overflow-hidden rounded-full bg-surface-hover">
            <div
              className="h-full rounded-full bg-accent transition-[width] duration-300"
              style={{ width: `${progressPercent(progress)}%` }}
            />
          </div>
          <p data-testid="progress-file" className="mt-2 truncate text-xs text-text-secondary" title={progress.file}>
            {progress.file}
          </p>
        </>
      )}
    </div>
  );
}

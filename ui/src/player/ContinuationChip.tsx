import { Ban, ListOrdered, Repeat1, Shuffle, type LucideIcon } from 'lucide-react';
import {
  continuationDisplay,
  continuationLabels,
  type ContinuationDisplay,
  type ContinuationSettings,
} from '../model/queue';

const icons: Record<ContinuationDisplay, LucideIcon> = {
  off: Ban,
  repeat: Repeat1,
  random: Shuffle,
  sequential: ListOrdered,
};

/** The continuation mode of both players: a button that cycles it, or a plain badge without `onCycle`. */
export function ContinuationChip({ settings, onCycle }: { settings: ContinuationSettings; onCycle?: () => void }) {
  const display = continuationDisplay(settings);
  const label = continuationLabels[display];
  const Icon = icons[display];
  const look = `flex items-center gap-1 rounded-full bg-white/10 px-2 py-1 text-xs ${display === 'off' ? 'opacity-60' : ''}`;
  const content = (
    <>
      <Icon size={14} />
      <span>{label}</span>
    </>
  );
  if (!onCycle) {
    return (
      <span className={look} title={`自動再生: ${label}`}>
        {content}
      </span>
    );
  }
  return (
    <button
      type="button"
      className={`${look} hover:bg-white/20`}
      title={`自動再生: ${label} (クリックで切替)`}
      onClick={onCycle}
      data-testid="continuation-mode"
    >
      {content}
    </button>
  );
}

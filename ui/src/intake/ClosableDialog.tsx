import type { ReactNode } from 'react';

export interface ClosableDialogProps {
  layer: number;
  label: string;
  testId: string;
  /** Width, height and layout of the card. */
  cardClass: string;
  onClose: () => void;
  children: ReactNode;
}

/** The intake actions' dialogs: a dimmed, blurred window whose click closes the card it holds. */
export function ClosableDialog({ layer, label, testId, cardClass, onClose, children }: ClosableDialogProps) {
  return (
    <div
      className="panel-fade-in fixed inset-0 flex items-center justify-center bg-black/60 p-4 backdrop-blur-xs"
      style={{ zIndex: layer }}
      onClick={onClose}
    >
      <div
        role="dialog"
        aria-modal="true"
        aria-label={label}
        data-testid={testId}
        className={`intake-card-enter w-full rounded-xl border border-surface-hover bg-surface text-text-primary shadow-2xl ${cardClass}`}
        onClick={(event) => event.stopPropagation()}
      >
        {children}
      </div>
    </div>
  );
}

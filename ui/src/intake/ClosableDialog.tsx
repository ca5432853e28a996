import type { ReactNode } from 'react';
import { ModalFrame } from '../lib/ModalFrame';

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
    <ModalFrame
      layer={layer}
      backdrop="panel-fade-in bg-black/60 backdrop-blur-xs"
      onBackdropClick={onClose}
      role="dialog"
      aria-modal="true"
      aria-label={label}
      data-testid={testId}
      className={`intake-card-enter w-full rounded-xl border border-surface-hover bg-surface text-text-primary shadow-2xl ${cardClass}`}
    >
      {children}
    </ModalFrame>
  );
}

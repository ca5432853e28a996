import type { ReactNode } from 'react';
import { ModalFrame } from '../../lib/ModalFrame';

export interface ConfirmDialogProps {
  /** Overlay layer (z-index). */
  layer: number;
  closeOnBackdrop: boolean;
  title: string;
  subtitle?: string;
  children: ReactNode;
  confirmLabel: string;
  onCancel: () => void;
  onConfirm: () => void;
  testId?: string;
}

/** A confirmation with "キャンセル", which only closes it, and a red action button. */
export function ConfirmDialog(props: ConfirmDialogProps) {
  return (
    <ModalFrame
      layer={props.layer}
      onBackdropClick={props.closeOnBackdrop ? props.onCancel : undefined}
      role="dialog"
      aria-modal="true"
      aria-label={props.title}
      data-testid={props.testId}
      className="dialog-enter w-full max-w-md rounded-xl border border-surface-hover bg-surface p-6 text-text-primary shadow-2xl"
    >
      <h2 className="text-lg font-semibold">{props.title}</h2>
      {props.subtitle !== undefined && (
        <p className="mt-1 truncate text-sm text-accent" title={props.subtitle}>
          {props.subtitle}
        </p>
      )}
      <div className="mt-4 space-y-2 text-sm leading-relaxed text-text-secondary">{props.children}</div>
      <div className="mt-6 flex justify-end gap-3">
        <button
          type="button"
          className="rounded-lg bg-surface-hover px-4 py-2 text-sm hover:opacity-80"
          onClick={props.onCancel}
        >
          キャンセル
        </button>
        <button
          type="button"
          data-testid="confirm-action"
          className="rounded-lg bg-red-600 px-4 py-2 text-sm font-semibold text-white hover:bg-red-700"
          onClick={props.onConfirm}
        >
          {props.confirmLabel}
        </button>
      </div>
    </ModalFrame>
  );
}

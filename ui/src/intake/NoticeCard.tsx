import type { ReactNode } from 'react';
import { ModalFrame } from '../lib/ModalFrame';

export type NoticeTone = 'red' | 'yellow' | 'amber' | 'green';

const border: Record<NoticeTone, string> = {
  red: 'border-red-600',
  yellow: 'border-yellow-500',
  amber: 'border-amber-500',
  green: 'border-green-600',
};
const header: Record<NoticeTone, string> = {
  red: 'bg-red-500/15 text-red-500',
  yellow: 'bg-yellow-500/15 text-yellow-500',
  amber: 'bg-amber-500/15 text-amber-500',
  green: 'bg-green-500/15 text-green-500',
};

export interface NoticeCardProps {
  layer: number;
  /** Tailwind width cap of the card. */
  widthClass: string;
  tone: NoticeTone;
  icon: ReactNode;
  title: string;
  subtitle: string;
  children: ReactNode;
  buttons: ReactNode;
  testId: string;
  /** Coloured border around the card (the warnings have one; the results notice does not). */
  framed?: boolean;
}

/**
 * The registration notices' common frame: a dimmed, blurred window that ignores clicks, and a card
 * with a tinted header. Only the card's own buttons close it.
 */
export function NoticeCard(props: NoticeCardProps) {
  return (
    <ModalFrame
      layer={props.layer}
      backdrop="bg-black/80 backdrop-blur-xs"
      role="alertdialog"
      aria-modal="true"
      aria-label={props.title}
      data-testid={props.testId}
      className={`intake-card-enter flex max-h-full w-full ${props.widthClass} flex-col overflow-hidden rounded-xl bg-surface text-text-primary shadow-2xl ${
        props.framed ? `border-2 ${border[props.tone]}` : 'border border-surface-hover'
      }`}
    >
      <div
        data-testid="notice-header"
        data-tone={props.tone}
        className={`flex items-start gap-3 px-6 py-4 ${header[props.tone]}`}
      >
        <span className="mt-0.5 shrink-0">{props.icon}</span>
        <div className="min-w-0">
          <h2 className="text-base font-semibold">{props.title}</h2>
          <p data-testid="notice-subtitle" className="mt-0.5 text-sm text-text-secondary">
            {props.subtitle}
          </p>
        </div>
      </div>
      {props.children}
      <div className="flex justify-end gap-3 border-t border-surface-hover px-6 py-4">{props.buttons}</div>
    </ModalFrame>
  );
}

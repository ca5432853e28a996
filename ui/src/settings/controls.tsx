// The building blocks of the settings dialog: cards, switches and three-part selectors.

import { X } from 'lucide-react';
import type { ReactNode } from 'react';

export function SettingCard(props: { title: string; lines?: ReactNode; children?: ReactNode; wide?: boolean }) {
  return (
    <div className={`flex flex-col gap-3 rounded-xl bg-surface-hover/60 p-4 ${props.wide ? 'md:col-span-2' : ''}`}>
      <div>
        <h3 className="text-sm font-semibold text-text-primary">{props.title}</h3>
        {props.lines && (
          <div className="mt-1 space-y-0.5 text-xs leading-relaxed text-text-secondary">{props.lines}</div>
        )}
      </div>
      {props.children}
    </div>
  );
}

/** A 44 x 24 track, accent-filled when on, with a 16 px knob that moves 20 px to the right. */
export function Switch(props: { on: boolean; label: string; onToggle: () => void }) {
  return (
    <button
      type="button"
      role="switch"
      aria-checked={props.on}
      aria-label={props.label}
      onClick={props.onToggle}
      className={`relative h-6 w-11 shrink-0 rounded-full transition-colors ${props.on ? 'bg-accent' : 'bg-zinc-500/50'}`}
    >
      <span
        className={`absolute top-1 left-1 h-4 w-4 rounded-full bg-white shadow transition-transform ${
          props.on ? 'translate-x-5' : 'translate-x-0'
        }`}
      />
    </button>
  );
}

export interface SegmentOption<T extends string> {
  value: T;
  label: string;
  /** Small monospaced text under the label. */
  detail?: string;
}

/** Three parts side by side; the chosen one filled with the accent colour. */
export function Segmented<T extends string>(props: {
  label: string;
  options: readonly SegmentOption<T>[];
  value: T;
  onChoose: (value: T) => void;
}) {
  return (
    <div role="radiogroup" aria-label={props.label} className="grid grid-cols-3 gap-1 rounded-lg bg-background/60 p-1">
      {props.options.map((option) => {
        const chosen = option.value === props.value;
        return (
          <button
            key={option.value}
            type="button"
            role="radio"
            aria-checked={chosen}
            onClick={() => props.onChoose(option.value)}
            className={`flex flex-col items-center rounded-md px-2 py-1.5 text-xs font-medium transition-colors ${
              chosen ? 'bg-accent text-white' : 'text-text-secondary hover:bg-surface-hover hover:text-text-primary'
            }`}
          >
            {option.label}
            {option.detail && <span className="mt-0.5 font-mono text-[10px] opacity-80">{option.detail}</span>}
          </button>
        );
      })}
    </div>
  );
}

/** A card that is one button: title and one line. */
export function ButtonCard(props: { icon: ReactNode; title: string; line: string; onClick: () => void }) {
  return (
    <button
      type="button"
      onClick={props.onClick}
      className="flex items-center gap-3 rounded-xl bg-surface-hover/60 p-4 text-left transition-colors hover:bg-surface-hover"
    >
      <span className="shrink-0 text-text-secondary">{props.icon}</span>
      <span className="min-w-0">
        <span className="block text-sm font-semibold text-text-primary">{props.title}</span>
        <span className="mt-1 block text-xs text-text-secondary">{props.line}</span>
      </span>
    </button>
  );
}

/** The X in a dialog's header. */
export function CloseButton({ onClose }: { onClose: () => void }) {
  return (
    <button
      type="button"
      aria-label="閉じる"
      onClick={onClose}
      className="ml-auto rounded p-1 text-text-secondary hover:bg-surface-hover hover:text-text-primary"
    >
      <X size={18} />
    </button>
  );
}

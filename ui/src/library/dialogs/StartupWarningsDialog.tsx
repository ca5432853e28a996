import { useEffect, useRef } from 'react';
import { layers } from '../../lib/layers';
import { ModalFrame } from '../../lib/ModalFrame';

/** The start-up warnings on the topmost layer; only "了解" closes it. */
export function StartupWarningsDialog({
  warnings,
  onAcknowledge,
}: {
  warnings: readonly string[];
  onAcknowledge: () => void;
}) {
  const button = useRef<HTMLButtonElement>(null);
  useEffect(() => button.current?.focus(), []);
  return (
    <ModalFrame
      layer={layers.startupWarnings}
      backdrop="bg-black/70"
      role="alertdialog"
      aria-modal="true"
      aria-label="起動時の警告"
      data-testid="startup-warnings"
      className="dialog-enter w-full max-w-xl rounded-xl border-2 border-red-600 bg-surface p-6 text-text-primary shadow-2xl"
    >
      <h2 className="text-lg font-semibold text-red-500">起動時の警告</h2>
      <p className="mt-1 text-sm text-text-secondary">アプリは起動していますが、注意事項があります。</p>
      <div className="dialog-scroll mt-4 max-h-[60vh] space-y-3 overflow-y-auto">
        {warnings.map((warning, at) => (
          <p
            key={at}
            data-testid="startup-warning"
            className="whitespace-pre-wrap break-words rounded-lg border border-surface-hover bg-background p-3 text-sm"
          >
            {warning}
          </p>
        ))}
      </div>
      <div className="mt-6 flex justify-end">
        <button
          ref={button}
          type="button"
          className="rounded-lg bg-accent px-5 py-2 text-sm font-semibold text-white hover:bg-accent-hover"
          onClick={onAcknowledge}
        >
          了解
        </button>
      </div>
    </ModalFrame>
  );
}

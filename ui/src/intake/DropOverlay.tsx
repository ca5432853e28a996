import { FilePlus } from 'lucide-react';
import { audioExtensions, videoExtensions } from '../lib/media-kinds';
import { layers } from '../lib/layers';

const extensionLine = [...videoExtensions, ...audioExtensions].join(', ');

/** The hint over the whole window while media are dragged over the Videos view; the pointer passes through. */
export function DropOverlay() {
  return (
    <div
      data-testid="drop-overlay"
      className="pointer-events-none fixed inset-0 flex items-center justify-center bg-black/70 p-8 backdrop-blur-xs"
      style={{ zIndex: layers.dialog }}
    >
      <div className="panel-fade-in flex max-w-2xl flex-col items-center gap-4 text-center">
        <div className="flex size-24 animate-pulse items-center justify-center rounded-2xl border-2 border-dashed border-accent bg-accent/20">
          <FilePlus size={48} className="text-accent" />
        </div>
        <p className="text-2xl font-bold text-white">Drop videos, audio, or folders to add</p>
        <p className="text-sm text-white/60">{extensionLine}</p>
      </div>
    </div>
  );
}

import type { Video } from '../lib/records';

/** Covers the video area (controls included) while the next item is counted down to. */
export function CountdownOverlay({ seconds, next, onCancel }: { seconds: number; next: Video; onCancel: () => void }) {
  return (
    <div
      className="absolute inset-0 z-20 flex flex-col items-center justify-center gap-3 bg-black/70 text-white"
      data-testid="countdown"
    >
      <p className="text-sm">Next video in</p>
      <span className="flex h-16 w-16 items-center justify-center rounded-full border-4 border-accent text-2xl font-bold">
        {seconds}
      </span>
      <p className="line-clamp-2 max-w-md text-center font-medium">{next.title}</p>
      <button type="button" className="rounded-lg bg-white/15 px-4 py-1.5 text-sm hover:bg-white/25" onClick={onCancel}>
        Cancel
      </button>
    </div>
  );
}

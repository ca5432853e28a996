import { useVirtualizer } from '@tanstack/react-virtual';
import { useMemo, useRef } from 'react';
import { textBlocks } from './text-blocks';

/** Lines a block holds: a block is laid out as a whole, and only the blocks near the view are drawn. */
const linesPerBlock = 100;
/** One line of 11 px text at a line height of 1.375, before a block has been measured. */
const lineHeight = 15;

/**
 * The open-source notices, several megabytes of text: laid out a block at a time as the view scrolls,
 * so that About opens at once and scrolls smoothly.
 */
export function LicenceText({ text }: { text: string }) {
  const scrollRef = useRef<HTMLDivElement>(null);
  const blocks = useMemo(() => textBlocks(text, linesPerBlock), [text]);
  const virtualizer = useVirtualizer({
    count: blocks.length,
    getScrollElement: () => scrollRef.current,
    estimateSize: (index) => (blocks[index]?.lines ?? linesPerBlock) * lineHeight,
    overscan: 1,
  });
  return (
    <div
      ref={scrollRef}
      className="dialog-scroll min-h-0 flex-1 overflow-y-auto border-y border-surface-hover bg-background/40 px-5 py-3"
    >
      {text === '' ? (
        <pre className="document-text text-[11px] leading-snug text-text-secondary">Loading licenses...</pre>
      ) : (
        <div data-testid="licenses-text" className="relative w-full" style={{ height: virtualizer.getTotalSize() }}>
          {virtualizer.getVirtualItems().map((item) => (
            <pre
              key={item.key}
              ref={virtualizer.measureElement}
              data-index={item.index}
              className="document-text absolute top-0 left-0 w-full text-[11px] leading-snug break-all whitespace-pre-wrap text-text-secondary"
              style={{ transform: `translateY(${item.start}px)` }}
            >
              {blocks[item.index]?.text}
            </pre>
          ))}
        </div>
      )}
    </div>
  );
}

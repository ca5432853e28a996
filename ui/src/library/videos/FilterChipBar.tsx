import { X } from 'lucide-react';
import type { WheelEvent } from 'react';
import type { Filters } from '../../state/use-filters';

/** The chip bar of selected tag names, shown above every view while tags are selected. */
export interface FilterChipBarProps {
  filters: Pick<Filters, 'selectedTags' | 'clearTags' | 'removeTag'>;
}

/** A vertical wheel scrolls the row of chips sideways. */
function scrollSideways(event: WheelEvent<HTMLDivElement>) {
  if (event.deltaY !== 0 && event.deltaX === 0) event.currentTarget.scrollLeft += event.deltaY;
}

export function FilterChipBar({ filters: { selectedTags, clearTags, removeTag } }: FilterChipBarProps) {
  return (
    <div className="flex shrink-0 items-center gap-2 overflow-x-auto px-4 py-2" onWheel={scrollSideways}>
      <button
        type="button"
        className="shrink-0 rounded-full bg-surface-hover px-3 py-1 text-xs hover:bg-accent hover:text-white"
        onClick={clearTags}
      >
        すべて解除
      </button>
      {selectedTags.map((name) => (
        <span
          key={name}
          className="flex shrink-0 items-center gap-1 rounded-full bg-accent px-3 py-1 text-xs text-white"
        >
          {name}
          <button type="button" title={`「${name}」フィルタを解除`} onClick={() => removeTag(name)}>
            <X size={12} />
          </button>
        </span>
      ))}
    </div>
  );
}

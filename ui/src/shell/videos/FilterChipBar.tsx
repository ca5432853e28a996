import type { FilterChipBarProps } from '../view-props';

/** Placeholder until the tag-filter chip bar (Part 3.106) lands. */
export function FilterChipBar({ selectedTags, onClearTags, onRemoveTag }: FilterChipBarProps) {
  return (
    <div className="flex gap-2 px-4 py-2">
      <button type="button" onClick={onClearTags}>すべて解除</button>
      {selectedTags.map((name) => (
        <button key={name} type="button" onClick={() => onRemoveTag(name)}>
          {name} ×
        </button>
      ))}
    </div>
  );
}

import { CSS } from '@dnd-kit/utilities';
import { ChevronDown, ChevronRight, Pencil, Plus, Trash2 } from 'lucide-react';
import { memo, useState } from 'react';
import { capitalizeFirst } from '../../lib/format';
import type { Tag } from '../../lib/records';
import { useCategorySort } from '../dnd/library-drag';
import { NameEditor, NewNameField } from './NameEditor';
import { RowButton, TagItem } from './TagItem';

export interface CategoryGroupProps {
  category: string;
  tags: readonly Tag[];
  collapsed: boolean;
  selectedTags: readonly string[];
  /** None while the library loads: the counts are not known yet. */
  tagCounts: ReadonlyMap<string, number> | null;
  addingTagIds: ReadonlySet<string>;
  onToggleCollapse: (category: string) => void;
  onCreateTag: (name: string, category: string) => void;
  onRenameCategory: (oldCategory: string, newName: string) => void;
  onDeleteCategory: (category: string) => void;
  onToggleTag: (name: string) => void;
  onAddTag: (tag: Tag) => void;
  onRenameTag: (tagId: string, newName: string) => void;
  onDeleteTag: (tagId: string) => void;
}

export const CategoryGroup = memo(function CategoryGroup(props: CategoryGroupProps) {
  const { category, tags, collapsed, selectedTags } = props;
  const [adding, setAdding] = useState(false);
  const [renaming, setRenaming] = useState(false);
  const sortable = useCategorySort(category);
  const hasSelected = tags.some((tag) => selectedTags.includes(tag.name));

  return (
    <div
      ref={sortable.setNodeRef}
      style={{ transform: CSS.Transform.toString(sortable.transform), transition: sortable.transition }}
      className={`rounded-lg border ${hasSelected ? 'border-red-500/50 bg-red-500/5' : 'border-surface-hover'} ${
        sortable.isDragging ? 'relative z-10 opacity-70' : ''
      }`}
    >
      <div
        ref={sortable.setActivatorNodeRef}
        {...sortable.attributes}
        {...sortable.listeners}
        onClick={() => props.onToggleCollapse(category)}
        className="group/category flex cursor-pointer items-center gap-1.5 px-2 py-1.5"
      >
        {collapsed ? <ChevronRight size={14} className="shrink-0" /> : <ChevronDown size={14} className="shrink-0" />}
        {renaming ? (
          <NameEditor
            name={category}
            onRename={(name) => props.onRenameCategory(category, name)}
            onDone={() => setRenaming(false)}
          />
        ) : (
          <>
            <span className={`min-w-0 flex-1 truncate text-sm font-semibold ${hasSelected ? 'text-red-500' : ''}`}>
              {capitalizeFirst(category)}
            </span>
            <div
              className="hidden shrink-0 items-center gap-0.5 group-hover/category:flex"
              onPointerDown={(event) => event.stopPropagation()}
            >
              <RowButton title="カテゴリーにタグを追加" onClick={() => setAdding((open) => !open)}>
                <Plus size={13} />
              </RowButton>
              <RowButton title="カテゴリ名を編集" onClick={() => setRenaming(true)}>
                <Pencil size={13} />
              </RowButton>
              <RowButton
                title="カテゴリを削除（中のタグも全て削除されます）"
                onClick={() => props.onDeleteCategory(category)}
                danger
              >
                <Trash2 size={13} />
              </RowButton>
            </div>
            <span className="shrink-0 rounded-full bg-surface-hover px-1.5 text-xs text-text-secondary">
              {tags.length}
            </span>
          </>
        )}
      </div>
      {adding && (
        <NewNameField
          placeholder="New tag..."
          buttonLabel="Add"
          onSubmit={(name) => props.onCreateTag(name, category)}
          onClose={() => setAdding(false)}
        />
      )}
      {!collapsed && (
        <div className="px-1 pb-1">
          {tags.map((tag) => (
            <TagItem
              key={tag.id}
              tag={tag}
              count={props.tagCounts ? (props.tagCounts.get(tag.id) ?? 0) : null}
              selected={selectedTags.includes(tag.name)}
              adding={props.addingTagIds.has(tag.id)}
              onToggleTag={props.onToggleTag}
              onAddTag={props.onAddTag}
              onRenameTag={props.onRenameTag}
              onDeleteTag={props.onDeleteTag}
            />
          ))}
        </div>
      )}
    </div>
  );
});

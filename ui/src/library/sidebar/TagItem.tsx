import { LoaderCircle, Pencil, Plus, Trash2 } from 'lucide-react';
import { memo, useState, type ReactNode } from 'react';
import type { Tag } from '../../lib/records';
import { useTagDrag } from '../dnd/library-drag';
import { NameEditor } from './NameEditor';

export interface TagItemProps {
  tag: Tag;
  /** None while the library loads. */
  count: number | null;
  selected: boolean;
  adding: boolean;
  onToggleTag: (name: string) => void;
  onAddTag: (tag: Tag) => void;
  onRenameTag: (tagId: string, newName: string) => void;
  onDeleteTag: (tagId: string) => void;
}

export const TagItem = memo(function TagItem({ tag, count, selected, adding, ...on }: TagItemProps) {
  const [editing, setEditing] = useState(false);
  const drag = useTagDrag(tag);

  if (editing) {
    return (
      <div className="px-2 py-1">
        <NameEditor
          name={tag.name}
          onRename={(name) => on.onRenameTag(tag.id, name)}
          onDone={() => setEditing(false)}
        />
      </div>
    );
  }
  return (
    <div
      ref={drag.setNodeRef}
      {...drag.attributes}
      {...drag.listeners}
      data-tag-drop={tag.id}
      onClick={() => on.onToggleTag(tag.name)}
      className={`group/tag flex cursor-pointer items-center gap-2 rounded-md px-2 py-1 text-sm ${
        selected ? 'bg-accent/15 text-accent' : 'hover:bg-surface-hover'
      } ${drag.isDragging ? 'opacity-30 outline outline-accent' : ''}`}
    >
      <span className={`shrink-0 rounded-full bg-current ${selected ? 'h-2 w-2' : 'h-1.5 w-1.5 opacity-60'}`} />
      <span className="min-w-0 flex-1 truncate">{tag.name}</span>
      <span className={`text-xs text-text-secondary ${adding ? 'hidden' : 'group-hover/tag:hidden'}`}>{count}</span>
      <div
        className={`shrink-0 items-center gap-0.5 ${adding ? 'flex' : 'hidden group-hover/tag:flex'}`}
        // Pressing a button must not start dragging the tag.
        onPointerDown={(event) => event.stopPropagation()}
      >
        <RowButton title={adding ? 'タグ付け中…' : 'タグを一括付与'} disabled={adding} onClick={() => on.onAddTag(tag)}>
          {adding ? <LoaderCircle size={13} className="animate-spin" /> : <Plus size={13} />}
        </RowButton>
        {!adding && (
          <>
            <RowButton title="タグ名を編集" onClick={() => setEditing(true)}>
              <Pencil size={13} />
            </RowButton>
            <RowButton title="タグを削除" onClick={() => on.onDeleteTag(tag.id)} danger>
              <Trash2 size={13} />
            </RowButton>
          </>
        )}
      </div>
    </div>
  );
});

export function RowButton({
  title,
  onClick,
  children,
  disabled = false,
  danger = false,
}: {
  title: string;
  onClick: () => void;
  children: ReactNode;
  disabled?: boolean;
  danger?: boolean;
}) {
  return (
    <button
      type="button"
      title={title}
      disabled={disabled}
      onClick={(event) => {
        event.stopPropagation();
        onClick();
      }}
      className={`rounded p-1 text-text-secondary hover:bg-surface-hover ${
        danger ? 'hover:text-red-500' : 'hover:text-text-primary'
      } disabled:cursor-wait`}
    >
      {children}
    </button>
  );
}

import { Check, X } from 'lucide-react';
import { useState, type KeyboardEvent } from 'react';
import { renamedTo } from '../../lib/rename';

/**
 * The inline rename field of tags, playlists and categories: Enter or save hands over the trimmed
 * name when it is not blank and differs; either way the edit ends. Escape or cancel drops it.
 */
export function NameEditor({
  name,
  onRename,
  onDone,
}: {
  name: string;
  onRename: (newName: string) => void;
  onDone: () => void;
}) {
  const [text, setText] = useState(name);
  const save = () => {
    const newName = renamedTo(name, text);
    if (newName !== null) onRename(newName);
    onDone();
  };
  const onKeyDown = (event: KeyboardEvent) => {
    if (event.key === 'Enter') save();
    else if (event.key === 'Escape') onDone();
  };
  return (
    <div
      className="flex min-w-0 flex-1 items-center gap-1"
      // The field sits inside draggable and clickable rows; its presses and clicks stay its own.
      onPointerDown={(event) => event.stopPropagation()}
      onClick={(event) => event.stopPropagation()}
    >
      <input
        autoFocus
        value={text}
        onChange={(event) => setText(event.target.value)}
        onKeyDown={onKeyDown}
        className="min-w-0 flex-1 rounded border border-accent bg-background px-1.5 py-0.5 text-sm outline-none"
      />
      <button type="button" title="保存" onClick={save} className="p-0.5 text-green-500 hover:text-green-400">
        <Check size={14} />
      </button>
      <button
        type="button"
        title="キャンセル"
        onClick={onDone}
        className="p-0.5 text-text-secondary hover:text-text-primary"
      >
        <X size={14} />
      </button>
    </div>
  );
}

/** A one-line field with a button, for new playlists, categories and tags. */
export function NewNameField({
  placeholder,
  buttonLabel,
  onSubmit,
  onClose,
}: {
  placeholder: string;
  buttonLabel: string;
  onSubmit: (name: string) => void;
  onClose: () => void;
}) {
  const [text, setText] = useState('');
  const name = text.trim();
  const submit = () => {
    if (name === '') return;
    onSubmit(name);
    onClose();
  };
  return (
    <div className="flex items-center gap-1 px-2 py-1" onPointerDown={(event) => event.stopPropagation()}>
      <input
        autoFocus
        value={text}
        placeholder={placeholder}
        onChange={(event) => setText(event.target.value)}
        onKeyDown={(event) => {
          if (event.key === 'Enter') submit();
          else if (event.key === 'Escape') onClose();
        }}
        className="min-w-0 flex-1 rounded border border-surface-hover bg-background px-2 py-1 text-sm outline-none focus:border-accent"
      />
      <button
        type="button"
        disabled={name === ''}
        onClick={submit}
        className="shrink-0 rounded bg-accent px-2 py-1 text-xs font-medium text-white hover:bg-accent-hover disabled:opacity-50"
      >
        {buttonLabel}
      </button>
    </div>
  );
}

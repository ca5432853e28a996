import { useState, type ReactNode } from 'react';
import { renamedTo } from '../lib/rename';
import { editorKeys } from './audio-bar';

/** How a title editor looks where it is used: the shown title and its pencil, and the editing field's look. */
export interface TitleLook {
  row: string;
  title: (title: string) => ReactNode;
  pencil: (open: () => void) => ReactNode;
  box: string;
  fieldRow: string;
  field: string;
  fieldTestId: string;
  buttons: (save: () => void, cancel: () => void) => ReactNode;
  warning: ReactNode;
}

export interface TitleEditorProps {
  title: string;
  look: TitleLook;
  /** Takes the new title; without it the title cannot be edited. */
  onRename?: (name: string) => void;
  /** Runs before the new title is handed over; the editor stays open until it is done. */
  beforeRename?: () => Promise<void>;
  /**
   * The video panel's rule: any title that is not blank is handed over, changed or not, and a blank
   * one leaves the editor open. Otherwise only a changed title goes, and a blank one ends the edit.
   */
  renamesAnyNonBlank?: boolean;
  /** Opening the editor again shows the text last typed (a refused name can be corrected), not the title. */
  keepsDraft?: boolean;
}

/**
 * A title with a pencil that shows while hovered, and in its place while editing a field that saves
 * (Enter) the trimmed title when it is not blank and differs, as every rename of the page does (the
 * video panel's rule aside), or cancels (Escape). The parent gives it a new `key` where the item changes under it.
 */
export function TitleEditor({ title, look, onRename, beforeRename, renamesAnyNonBlank, keepsDraft }: TitleEditorProps) {
  const [editing, setEditing] = useState(false);
  const [draft, setDraft] = useState(title);

  const open = () => {
    if (!keepsDraft) setDraft(title);
    setEditing(true);
  };
  const save = async () => {
    const trimmed = draft.trim();
    const name = renamesAnyNonBlank ? trimmed || null : renamedTo(title, draft);
    if (name === null) {
      if (!renamesAnyNonBlank) setEditing(false);
      return;
    }
    if (beforeRename) await beforeRename();
    onRename?.(name);
    setEditing(false);
  };
  const cancel = () => {
    setEditing(false);
    setDraft(title);
  };

  if (!editing) {
    return (
      <div className={look.row}>
        {look.title(title)}
        {onRename && look.pencil(open)}
      </div>
    );
  }
  const saveNow = () => void save();
  return (
    <div className={look.row}>
      <div className={look.box}>
        <div className={look.fieldRow}>
          <input
            autoFocus
            value={draft}
            onChange={(event) => setDraft(event.target.value)}
            onKeyDown={editorKeys(saveNow, cancel)}
            className={look.field}
            data-testid={look.fieldTestId}
          />
          {look.buttons(saveNow, cancel)}
        </div>
        {look.warning}
      </div>
    </div>
  );
}

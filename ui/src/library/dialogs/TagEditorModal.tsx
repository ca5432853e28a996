import { Check, ChevronDown, Plus, X } from 'lucide-react';
import { useMemo } from 'react';
import { capitalizeFirst } from '../../lib/format';
import type { Tag, Video } from '../../lib/records';
import { sectionCount, tagEditorSections } from './tag-editor-sections';
import { layers } from '../../lib/layers';
import { ModalFrame } from '../../lib/ModalFrame';

export interface TagEditorModalProps {
  item: Video;
  tags: readonly Tag[];
  categoryOrder: readonly string[];
  openCategories: ReadonlySet<string>;
  onToggleCategory: (category: string) => void;
  onToggleTag: (tag: Tag, add: boolean) => void;
  onClose: () => void;
}

/** The tag editor of one item: tags grouped by category, a click adds or removes one. */
export function TagEditorModal({
  item,
  tags,
  categoryOrder,
  openCategories,
  onToggleCategory,
  onToggleTag,
  onClose,
}: TagEditorModalProps) {
  const carriedIds = useMemo(() => new Set(item.tags.map((tag) => tag.id)), [item.tags]);
  const sections = useMemo(() => tagEditorSections(tags, categoryOrder, carriedIds), [tags, categoryOrder, carriedIds]);
  return (
    <ModalFrame
      layer={layers.notice}
      onBackdropClick={onClose}
      role="dialog"
      aria-modal="true"
      aria-label="タグを編集"
      data-testid="tag-editor"
      className="dialog-enter flex max-h-[85vh] w-full max-w-lg flex-col rounded-xl border border-surface-hover bg-surface text-text-primary shadow-2xl"
    >
      <div className="flex items-start gap-3 border-b border-surface-hover p-4">
        <div className="min-w-0 flex-1">
          <h2 className="text-lg font-semibold">タグを編集</h2>
          <p className="truncate text-sm text-text-secondary" title={item.title}>
            {item.title}
          </p>
        </div>
        <button type="button" title="閉じる" className="rounded p-1 hover:bg-surface-hover" onClick={onClose}>
          <X size={18} />
        </button>
      </div>
      <div className="dialog-scroll flex-1 space-y-2 overflow-y-auto p-4">
        {sections.length === 0 && (
          <p className="text-sm text-text-secondary">
            タグが登録されていません。サイドバーからタグを作成してください。
          </p>
        )}
        {sections.map((section) => {
          const open = openCategories.has(section.category);
          return (
            <section key={section.category} className="rounded-lg border border-surface-hover">
              <button
                type="button"
                data-testid="tag-editor-section"
                className="flex w-full items-center gap-2 px-3 py-2 text-left text-sm font-semibold"
                onClick={() => onToggleCategory(section.category)}
              >
                <ChevronDown size={16} className={open ? 'transition-transform' : '-rotate-90 transition-transform'} />
                <span className="flex-1 truncate">{capitalizeFirst(section.category)}</span>
                <span className="text-xs text-text-secondary">{sectionCount(section)}</span>
              </button>
              {open && (
                <div className="flex flex-wrap gap-2 px-3 pb-3">
                  {section.tags.map((tag) => {
                    const carried = carriedIds.has(tag.id);
                    return (
                      <button
                        key={tag.id}
                        type="button"
                        data-testid="tag-editor-chip"
                        data-carried={carried}
                        title={carried ? 'クリックで削除' : 'クリックで追加'}
                        className={
                          carried
                            ? 'flex items-center gap-1 rounded-full border border-accent bg-accent/20 px-3 py-1 text-sm text-accent'
                            : 'flex items-center gap-1 rounded-full border border-surface-hover px-3 py-1 text-sm hover:bg-surface-hover'
                        }
                        onClick={() => onToggleTag(tag, !carried)}
                      >
                        {carried ? <Check size={14} /> : <Plus size={14} />}
                        {tag.name}
                      </button>
                    );
                  })}
                </div>
              )}
            </section>
          );
        })}
      </div>
    </ModalFrame>
  );
}

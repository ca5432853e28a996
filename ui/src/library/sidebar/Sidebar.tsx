import { SortableContext, verticalListSortingStrategy } from '@dnd-kit/sortable';
import { ChevronDown, ChevronRight, Film, Folder, LayoutGrid, Music, Plus, Tags } from 'lucide-react';
import { useMemo, useState, type ReactNode } from 'react';
import type { Playlist, Tag, Video } from '../../lib/records';
import type { MediaType } from '../../lib/settings';
import type { View } from '../../state/history';
import { relatedTags, tagsByCategory } from '../categories/related-tags';
import { categorySortIds } from '../dnd/library-drag';
import { CategoryGroup } from './CategoryGroup';
import { NewNameField } from './NameEditor';
import { PlaylistItem } from './PlaylistItem';
import { shownCategoryGroups, sortPlaylistsByName } from './sidebar-lists';

export interface SidebarProps {
  /** `currentList`. */
  videos: readonly Video[];
  tags: readonly Tag[];
  showNoTags: boolean;
  selectedTags: readonly string[];
  currentView: View;
  activePlaylistId: string | null;
  mediaType: MediaType;
  playlists: readonly Playlist[];
  /** Per playlist, its count for the current media type. */
  playlistCounts: Readonly<Record<string, number>>;
  /** Per tag id, the items of the current media type that carry it (absent means 0). */
  tagCounts: ReadonlyMap<string, number>;
  /** Until the first answers arrive the sidebar shows placeholders, not "no tags" or counts of 0. */
  tagsLoading: boolean;
  libraryLoading: boolean;
  categoryOrder: readonly string[];
  collapsedCategories: ReadonlySet<string>;
  addingTagIds: ReadonlySet<string>;
  onNavigate: (view: View) => void;
  onToggleShowNoTags: (on: boolean) => void;
  onToggleTag: (name: string) => void;
  onToggleCollapse: (category: string) => void;
  onAddTag: (tag: Tag) => void;
  onCreateTag: (name: string, category: string) => void;
  onCreateCategory: (name: string) => void;
  onDeleteTag: (tagId: string) => void;
  onRenameTag: (tagId: string, newName: string) => void;
  onDeleteCategory: (category: string) => void;
  onRenameCategory: (oldCategory: string, newName: string) => void;
  onCreatePlaylist: (name: string) => void;
  onDeletePlaylist: (playlistId: string) => void;
  onRenamePlaylist: (playlistId: string, newName: string) => void;
  onSelectPlaylist: (playlistId: string) => void;
}

export function Sidebar(props: SidebarProps) {
  const { tags, selectedTags, videos, categoryOrder } = props;
  const filtering = selectedTags.length > 0;
  const groups = useMemo(
    () => shownCategoryGroups(categoryOrder, tagsByCategory(relatedTags(tags, selectedTags, videos)), filtering),
    [categoryOrder, tags, selectedTags, videos, filtering],
  );
  const groupIds = useMemo(() => categorySortIds(groups.map((group) => group.category)), [groups]);

  return (
    <aside className="hidden w-72 shrink-0 flex-col border-r border-surface-hover bg-surface md:flex">
      <div className="shrink-0 space-y-4 p-3">
        <ViewEntries {...props} />
        <PlaylistSection {...props} />
        <TagsHeading onCreateCategory={props.onCreateCategory} />
        <NoTagEntry on={props.showNoTags} onToggle={props.onToggleShowNoTags} />
      </div>
      <div className="min-h-0 flex-1 space-y-2 overflow-y-auto px-3 pb-3">
        {props.tagsLoading ? (
          <LoadingRows />
        ) : (
          <>
            {tags.length === 0 && <p className="px-2 text-sm text-text-secondary">No tags found.</p>}
            <SortableContext items={groupIds} strategy={verticalListSortingStrategy}>
              {groups.map((group) => (
                <CategoryGroup
                  key={group.category}
                  category={group.category}
                  tags={group.tags}
                  collapsed={props.collapsedCategories.has(group.category)}
                  selectedTags={selectedTags}
                  tagCounts={props.libraryLoading ? null : props.tagCounts}
                  addingTagIds={props.addingTagIds}
                  onToggleCollapse={props.onToggleCollapse}
                  onCreateTag={props.onCreateTag}
                  onRenameCategory={props.onRenameCategory}
                  onDeleteCategory={props.onDeleteCategory}
                  onToggleTag={props.onToggleTag}
                  onAddTag={props.onAddTag}
                  onRenameTag={props.onRenameTag}
                  onDeleteTag={props.onDeleteTag}
                />
              ))}
            </SortableContext>
          </>
        )}
      </div>
    </aside>
  );
}

function ViewEntries({ currentView, activePlaylistId, mediaType, onNavigate }: SidebarProps) {
  const entry = (view: View, label: string, icon: ReactNode, marked: boolean) => (
    <button
      type="button"
      onClick={() => onNavigate(view)}
      className={`flex w-full items-center gap-3 rounded-lg px-3 py-2 text-sm font-medium ${
        marked ? 'bg-accent/15 text-accent' : 'hover:bg-surface-hover'
      }`}
    >
      {icon}
      {label}
    </button>
  );
  const audio = mediaType === 'audio';
  return (
    <nav className="space-y-0.5">
      {entry(
        'videos',
        audio ? 'Music' : 'Videos',
        audio ? <Music size={18} /> : <Film size={18} />,
        currentView === 'videos' && activePlaylistId === null,
      )}
      {entry('categories', 'Categories', <LayoutGrid size={18} />, currentView === 'categories')}
      {entry('folders', 'Folders', <Folder size={18} />, currentView === 'folders')}
    </nav>
  );
}

function PlaylistSection(props: SidebarProps) {
  const [open, setOpen] = useState(false);
  const [creating, setCreating] = useState(false);
  const playlists = useMemo(() => sortPlaylistsByName(props.playlists), [props.playlists]);
  return (
    <section>
      <div className="flex items-center">
        <button
          type="button"
          onClick={() => setOpen((value) => !value)}
          className="flex flex-1 items-center gap-1.5 px-2 py-1 text-xs font-semibold tracking-wide text-text-secondary uppercase"
        >
          {open ? <ChevronDown size={14} /> : <ChevronRight size={14} />}
          Playlists
        </button>
        <AddButton title="プレイリストを新規作成" onClick={() => setCreating((value) => !value)} />
      </div>
      {creating && (
        <NewNameField
          placeholder="Playlist name"
          buttonLabel="Add"
          onSubmit={props.onCreatePlaylist}
          onClose={() => setCreating(false)}
        />
      )}
      {open && (
        <div className="mt-1 max-h-60 space-y-0.5 overflow-y-auto">
          {playlists.length === 0 ? (
            <p className="px-2 py-1 text-sm text-text-secondary">No playlists yet</p>
          ) : (
            playlists.map((playlist) => (
              <PlaylistItem
                key={playlist.id}
                playlist={playlist}
                count={props.playlistCounts[playlist.id] ?? 0}
                active={playlist.id === props.activePlaylistId}
                onSelectPlaylist={props.onSelectPlaylist}
                onRenamePlaylist={props.onRenamePlaylist}
                onDeletePlaylist={props.onDeletePlaylist}
              />
            ))
          )}
        </div>
      )}
    </section>
  );
}

function TagsHeading({ onCreateCategory }: { onCreateCategory: (name: string) => void }) {
  const [creating, setCreating] = useState(false);
  return (
    <section>
      <div className="flex items-center">
        <span className="flex flex-1 items-center gap-1.5 px-2 py-1 text-xs font-semibold tracking-wide text-text-secondary uppercase">
          <Tags size={14} />
          Tags
        </span>
        <AddButton title="タグカテゴリーを新規作成" onClick={() => setCreating((value) => !value)} />
      </div>
      {creating && (
        <NewNameField
          placeholder="New category name"
          buttonLabel="Add Category"
          onSubmit={onCreateCategory}
          onClose={() => setCreating(false)}
        />
      )}
    </section>
  );
}

function NoTagEntry({ on, onToggle }: { on: boolean; onToggle: (on: boolean) => void }) {
  return (
    <button
      type="button"
      title={on ? 'タグ未設定フィルターを解除' : 'タグ設定無しのファイルを表示'}
      onClick={() => onToggle(!on)}
      className={`flex w-full items-center gap-2 rounded-md border-l-4 px-3 py-1.5 text-sm ${
        on ? 'border-accent bg-accent/10 text-accent' : 'border-transparent hover:bg-surface-hover'
      }`}
    >
      No tag
    </button>
  );
}

function LoadingRows() {
  return (
    <div className="space-y-2" data-testid="tags-loading">
      {[70, 55, 62].map((width) => (
        <div key={width} className="h-8 animate-pulse rounded-lg bg-surface-hover" style={{ width: `${width}%` }} />
      ))}
    </div>
  );
}

function AddButton({ title, onClick }: { title: string; onClick: () => void }) {
  return (
    <button
      type="button"
      title={title}
      onClick={onClick}
      className="rounded p-1 text-text-secondary hover:bg-surface-hover hover:text-text-primary"
    >
      <Plus size={15} />
    </button>
  );
}

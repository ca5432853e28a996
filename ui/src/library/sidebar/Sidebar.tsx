import { SortableContext, verticalListSortingStrategy } from '@dnd-kit/sortable';
import { ChevronDown, ChevronRight, Film, Folder, LayoutGrid, Music, Plus, Tags } from 'lucide-react';
import { useMemo, useState, type ReactNode } from 'react';
import type { View } from '../../state/history';
import type { EditingActions } from '../../state/editing-actions';
import type { Filters } from '../../state/use-filters';
import type { Library } from '../../state/use-library';
import type { Lists } from '../../state/use-lists';
import type { Navigation } from '../../state/use-navigation';
import type { Playlists } from '../../state/use-playlists';
import type { Preferences } from '../../state/use-preferences';
import type { Selection } from '../../state/use-selection';
import type { Tags as TagsState } from '../../state/use-tags';
import { relatedTags, tagsByCategory } from '../../model/related-tags';
import { categorySortIds } from '../dnd/library-drag';
import { CategoryGroup } from './CategoryGroup';
import { NewNameField } from './NameEditor';
import { PlaylistItem } from './PlaylistItem';
import { shownCategoryGroups, sortPlaylistsByName } from '../../model/sidebar-lists';

export interface SidebarProps {
  /**
   * Until the first answers arrive the sidebar shows placeholders, not "no tags" or counts of 0.
   * `tagCounts`: per tag id, the items of the current media type that carry it (absent means 0).
   */
  lists: Pick<Lists, 'currentList' | 'tagCounts'>;
  tags: Pick<
    TagsState,
    'tags' | 'tagsLoading' | 'categoryOrder' | 'collapsedCategories' | 'toggleCategoryCollapse' | 'createCategory'
  >;
  library: Pick<Library, 'libraryLoading'>;
  filters: Pick<Filters, 'selectedTags' | 'toggleTag' | 'showNoTags' | 'toggleShowNoTags'>;
  /** `playlistCounts`: per playlist, its count for the current media type. */
  playlists: Pick<Playlists, 'playlists' | 'playlistCounts' | 'activePlaylistId'>;
  preferences: Pick<Preferences, 'mediaType'>;
  selection: Pick<Selection, 'addingTagIds'>;
  navigation: Pick<Navigation, 'currentView' | 'navigateTo' | 'selectPlaylist'>;
  actions: Pick<
    EditingActions,
    | 'handleAddTag'
    | 'createTag'
    | 'renameTag'
    | 'requestTagDeletion'
    | 'renameCategory'
    | 'requestCategoryDeletion'
    | 'createPlaylist'
    | 'renamePlaylist'
    | 'requestPlaylistDeletion'
  >;
}

export function Sidebar(props: SidebarProps) {
  const { tags, categoryOrder, collapsedCategories } = props.tags;
  const { selectedTags, showNoTags } = props.filters;
  const { currentList: videos, tagCounts } = props.lists;
  const { actions } = props;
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
        <TagsHeading onCreateCategory={props.tags.createCategory} />
        <NoTagEntry on={showNoTags} onToggle={props.filters.toggleShowNoTags} />
      </div>
      <div className="min-h-0 flex-1 space-y-2 overflow-y-auto px-3 pb-3">
        {props.tags.tagsLoading ? (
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
                  collapsed={collapsedCategories.has(group.category)}
                  selectedTags={selectedTags}
                  tagCounts={props.library.libraryLoading ? null : tagCounts}
                  addingTagIds={props.selection.addingTagIds}
                  onToggleCollapse={props.tags.toggleCategoryCollapse}
                  onCreateTag={actions.createTag}
                  onRenameCategory={actions.renameCategory}
                  onDeleteCategory={actions.requestCategoryDeletion}
                  onToggleTag={props.filters.toggleTag}
                  onAddTag={actions.handleAddTag}
                  onRenameTag={actions.renameTag}
                  onDeleteTag={actions.requestTagDeletion}
                />
              ))}
            </SortableContext>
          </>
        )}
      </div>
    </aside>
  );
}

function ViewEntries({ navigation, playlists, preferences }: SidebarProps) {
  const { currentView } = navigation;
  const entry = (view: View, label: string, icon: ReactNode, marked: boolean) => (
    <button
      type="button"
      onClick={() => navigation.navigateTo(view)}
      className={`flex w-full items-center gap-3 rounded-lg px-3 py-2 text-sm font-medium ${
        marked ? 'bg-accent/15 text-accent' : 'hover:bg-surface-hover'
      }`}
    >
      {icon}
      {label}
    </button>
  );
  const audio = preferences.mediaType === 'audio';
  return (
    <nav className="space-y-0.5">
      {entry(
        'videos',
        audio ? 'Music' : 'Videos',
        audio ? <Music size={18} /> : <Film size={18} />,
        currentView === 'videos' && playlists.activePlaylistId === null,
      )}
      {entry('categories', 'Categories', <LayoutGrid size={18} />, currentView === 'categories')}
      {entry('folders', 'Folders', <Folder size={18} />, currentView === 'folders')}
    </nav>
  );
}

function PlaylistSection({
  playlists: { playlists: unsorted, playlistCounts, activePlaylistId },
  navigation,
  actions,
}: SidebarProps) {
  const [open, setOpen] = useState(false);
  const [creating, setCreating] = useState(false);
  const playlists = useMemo(() => sortPlaylistsByName(unsorted), [unsorted]);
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
          onSubmit={actions.createPlaylist}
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
                count={playlistCounts[playlist.id] ?? 0}
                active={playlist.id === activePlaylistId}
                onSelectPlaylist={navigation.selectPlaylist}
                onRenamePlaylist={actions.renamePlaylist}
                onDeletePlaylist={actions.requestPlaylistDeletion}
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

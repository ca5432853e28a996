import { useMemo, type MouseEvent, type WheelEvent } from 'react';
import type { Tag, Video } from '../../lib/records';
import type { EditingActions } from '../../state/editing-actions';
import type { Dialogs } from '../../state/use-dialogs';
import type { Filters } from '../../state/use-filters';
import type { Intake } from '../../state/use-intake';
import type { Library } from '../../state/use-library';
import type { Lists } from '../../state/use-lists';
import type { Navigation } from '../../state/use-navigation';
import type { Preferences } from '../../state/use-preferences';
import type { Tags } from '../../state/use-tags';
import { cardImageSource, cardImageUrl, useAnswerStamp } from './card-image';
import { categoryTabs, relatedTags, shownCategory, sortTagsByName, titleCaseWords } from '../../model/related-tags';
import {
  ClearImageButton,
  DeleteButton,
  itemCountText,
  SetImageButton,
  TileImage,
  TileLayout,
  TilePlaceholders,
  useReturnHighlight,
} from './tile-parts';

export interface CategoriesViewProps {
  /** Until the tags or the library have arrived: placeholders instead of "no tags" and counts of 0. */
  tags: Pick<Tags, 'tags' | 'tagsLoading' | 'categoryOrder' | 'selectedCategory' | 'setSelectedCategory'>;
  library: Pick<Library, 'libraryLoading' | 'refreshKey'>;
  filters: Pick<Filters, 'selectedTags'>;
  lists: Pick<Lists, 'currentList' | 'itemsByTag'>;
  preferences: Pick<Preferences, 'thumbnailSize'>;
  /**
   * `lastOpenedTagId`: the tag whose tile was last used to filter, for the return highlight. A tag
   * click adds the name to the filter, shows the Videos view and pushes {view: "videos"}.
   */
  navigation: Pick<Navigation, 'lastOpenedTagId' | 'openTagFilter'>;
  intake: Pick<Intake, 'setTagCardImage'>;
  actions: Pick<EditingActions, 'requestTagDeletion'>;
  dialogs: Pick<Dialogs, 'openContextMenu' | 'requestThumbnailClear'>;
}

const noItems: readonly Video[] = [];

export function CategoriesView(props: CategoriesViewProps) {
  const { tags, categoryOrder, selectedCategory } = props.tags;
  const { selectedTags } = props.filters;
  const { currentList, itemsByTag } = props.lists;
  const { thumbnailSize } = props.preferences;
  const related = useMemo(() => relatedTags(tags, selectedTags, currentList), [tags, selectedTags, currentList]);
  const tabs = useMemo(
    () => categoryTabs(categoryOrder, tags, related, selectedTags),
    [categoryOrder, tags, related, selectedTags],
  );
  const category = shownCategory(selectedCategory, categoryOrder, tags);
  const shownTags = useMemo(
    () => sortTagsByName(related.filter((tag) => tag.category === category)),
    [related, category],
  );
  const stamp = useAnswerStamp(tags, props.library.refreshKey);
  useReturnHighlight('data-tag-drop', props.navigation.lastOpenedTagId);

  return (
    <div className="flex-1 overflow-auto p-6">
      <h2 className="mb-4 text-2xl font-bold">Categories &amp; Tags</h2>
      <CategoryTabs
        tabs={tabs}
        current={selectedCategory ?? categoryOrder[0] ?? null}
        onSelect={props.tags.setSelectedCategory}
      />
      {props.tags.tagsLoading || props.library.libraryLoading ? (
        <TilePlaceholders size={thumbnailSize} />
      ) : shownTags.length === 0 ? (
        <div className="py-12 text-center text-text-secondary">
          <p>No tags in this category</p>
          {tags.length === 0 && <p className="mt-2 text-sm">No tags created yet.</p>}
        </div>
      ) : (
        <TileLayout size={thumbnailSize}>
          {shownTags.map((tag) => (
            <TagTile
              key={tag.id}
              tag={tag}
              items={itemsByTag.get(tag.id) ?? noItems}
              stamp={stamp}
              row={thumbnailSize === 'detail'}
              view={props}
            />
          ))}
        </TileLayout>
      )}
    </div>
  );
}

function CategoryTabs({
  tabs,
  current,
  onSelect,
}: {
  tabs: readonly { category: string; count: number }[];
  current: string | null;
  onSelect: (category: string) => void;
}) {
  // A plain wheel turn scrolls the row sideways.
  const scrollSideways = (event: WheelEvent<HTMLDivElement>) => {
    if (event.deltaX === 0 && event.deltaY !== 0) event.currentTarget.scrollLeft += event.deltaY;
  };
  return (
    <div className="mb-6 flex gap-2 overflow-x-auto pb-2" onWheel={scrollSideways}>
      {tabs.map(({ category, count }) => (
        <button
          key={category}
          type="button"
          onClick={() => onSelect(category)}
          className={`flex shrink-0 items-center gap-2 rounded-full px-4 py-1.5 text-sm whitespace-nowrap ${
            category === current ? 'bg-accent text-white' : 'bg-surface hover:bg-surface-hover'
          }`}
        >
          {titleCaseWords(category)}
          <span className="rounded-full bg-black/20 px-1.5 text-xs">{count}</span>
        </button>
      ))}
    </div>
  );
}

function TagTile({
  tag,
  items,
  stamp,
  row,
  view,
}: {
  tag: Tag;
  items: readonly Video[];
  stamp: number;
  row: boolean;
  view: CategoriesViewProps;
}) {
  const source = cardImageSource(tag.representativeThumbnail, items);
  const open = () => view.navigation.openTagFilter(tag);
  const openMenu = (event: MouseEvent) => {
    event.preventDefault();
    view.dialogs.openContextMenu({ kind: 'tag', tagId: tag.id, x: event.clientX, y: event.clientY });
  };
  const image = (
    <TileImage url={source && cardImageUrl(source, stamp)} fallback={<span className="text-2xl">#</span>} row={row}>
      {tag.representativeThumbnail && (
        <ClearImageButton
          onClick={() => view.dialogs.requestThumbnailClear({ kind: 'tag', tagId: tag.id, displayName: tag.name })}
        />
      )}
    </TileImage>
  );
  const buttons = (
    <div className="flex shrink-0 items-center">
      <SetImageButton onClick={() => void view.intake.setTagCardImage(tag.id)} />
      <DeleteButton title="このタグを削除" onClick={() => view.actions.requestTagDeletion(tag.id)} />
    </div>
  );

  if (row) {
    return (
      <div
        data-tag-drop={tag.id}
        onClick={open}
        onContextMenu={openMenu}
        className="flex cursor-pointer items-center gap-3 rounded-lg bg-surface p-2 hover:bg-surface-hover"
      >
        {image}
        <span className="min-w-0 flex-1 truncate font-medium">{tag.name}</span>
        <span className="shrink-0 text-sm text-text-secondary">{itemCountText(items.length)}</span>
        {buttons}
      </div>
    );
  }
  return (
    <div
      data-tag-drop={tag.id}
      onContextMenu={openMenu}
      className="group rounded-xl border border-surface-hover bg-surface p-2 transition-colors hover:border-accent"
    >
      <div className="cursor-pointer" onClick={open}>
        {image}
      </div>
      <div className="mt-2 flex items-center gap-1">
        <div className="min-w-0 flex-1">
          <p className="cursor-pointer truncate font-medium" title={tag.name} onClick={open}>
            {tag.name}
          </p>
          <p className="text-xs text-text-secondary">{itemCountText(items.length)}</p>
        </div>
        {buttons}
      </div>
    </div>
  );
}

import { useMemo, type MouseEvent, type WheelEvent } from 'react';
import type { Tag, Video } from '../../lib/records';
import type { ThumbnailSize } from '../../lib/settings';
import type { PendingThumbnailClear } from '../dialogs/Confirmations';
import type { ContextMenuTarget } from '../dialogs/ItemContextMenu';
import { cardImageSource, cardImageUrl, useAnswerStamp } from './card-image';
import { categoryTabs, relatedTags, shownCategory, sortTagsByName, titleCaseWords } from './related-tags';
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
  tags: readonly Tag[];
  /** The tags or the library have not arrived yet: placeholders instead of "no tags" and counts of 0. */
  loading: boolean;
  categoryOrder: readonly string[];
  selectedTags: readonly string[];
  showNoTags: boolean;
  currentList: readonly Video[];
  itemsByTag: ReadonlyMap<string, readonly Video[]>;
  thumbnailSize: ThumbnailSize;
  refreshKey: number;
  selectedCategory: string | null;
  /** The tag whose tile was last used to filter, for the return highlight. */
  lastOpenedTagId: string | null;
  onSelectCategory: (category: string) => void;
  /** Tag click: adds the name to the filter, shows the Videos view, pushes {view: "videos"}. */
  onOpenTag: (tag: Tag) => void;
  onSetCardImage: (tag: Tag) => void;
  onDeleteTag: (tagId: string) => void;
  onContextMenu: (target: ContextMenuTarget) => void;
  onRequestThumbnailClear: (pending: PendingThumbnailClear) => void;
}

const noItems: readonly Video[] = [];

export function CategoriesView(props: CategoriesViewProps) {
  const { tags, categoryOrder, selectedTags, currentList, selectedCategory } = props;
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
  const stamp = useAnswerStamp(tags, props.refreshKey);
  useReturnHighlight('data-tag-drop', props.lastOpenedTagId);

  return (
    <div className="flex-1 overflow-auto p-6">
      <h2 className="mb-4 text-2xl font-bold">Categories &amp; Tags</h2>
      <CategoryTabs
        tabs={tabs}
        current={selectedCategory ?? categoryOrder[0] ?? null}
        onSelect={props.onSelectCategory}
      />
      {props.loading ? (
        <TilePlaceholders size={props.thumbnailSize} />
      ) : shownTags.length === 0 ? (
        <div className="py-12 text-center text-text-secondary">
          <p>No tags in this category</p>
          {tags.length === 0 && <p className="mt-2 text-sm">No tags created yet.</p>}
        </div>
      ) : (
        <TileLayout size={props.thumbnailSize}>
          {shownTags.map((tag) => (
            <TagTile
              key={tag.id}
              tag={tag}
              items={props.itemsByTag.get(tag.id) ?? noItems}
              stamp={stamp}
              row={props.thumbnailSize === 'detail'}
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
  const open = () => view.onOpenTag(tag);
  const openMenu = (event: MouseEvent) => {
    event.preventDefault();
    view.onContextMenu({ kind: 'tag', tagId: tag.id, x: event.clientX, y: event.clientY });
  };
  const image = (
    <TileImage url={source && cardImageUrl(source, stamp)} fallback={<span className="text-2xl">#</span>} row={row}>
      {tag.representativeThumbnail && (
        <ClearImageButton
          onClick={() =>
            view.onRequestThumbnailClear({ kind: 'tag', tagId: tag.id, displayName: tag.name })
          }
        />
      )}
    </TileImage>
  );
  const buttons = (
    <div className="flex shrink-0 items-center">
      <SetImageButton onClick={() => view.onSetCardImage(tag)} />
      <DeleteButton title="このタグを削除" onClick={() => view.onDeleteTag(tag.id)} />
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

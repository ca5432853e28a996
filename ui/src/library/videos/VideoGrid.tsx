import { useVirtualizer } from '@tanstack/react-virtual';
import { useEffect, useMemo, useRef, useState, type RefObject } from 'react';
import type { Video } from '../../lib/records';
import { useInnerWidth } from '../../lib/use-inner-width';
import type { ThumbnailSize } from '../../lib/settings';
import { DraggableVideoCard } from './DraggableItems';
import {
  cardFadeDelayMs,
  cardFadesIn,
  gridLayout,
  gridMinRowHeight,
  gridOverscanRows,
  type ListShown,
} from '../../model/item-display';
import type { ItemEnv } from './item-env';
import { missingTooltip } from './ItemBadges';

const remPx = 16;
/** Room under the 16:9 box for the avatar, title and tag line. */
const cardTextHeight = 76;

export function useWindowWidth(): number {
  const [width, setWidth] = useState(() => window.innerWidth);
  useEffect(() => {
    const update = () => setWidth(window.innerWidth);
    window.addEventListener('resize', update);
    return () => window.removeEventListener('resize', update);
  }, []);
  return width;
}

/** The grid is drawn a row of cards at a time, only the rows near the visible area. */
export function VideoGrid({
  list,
  size,
  env,
  scrollRef,
  revealId,
}: {
  list: readonly Video[];
  size: ThumbnailSize;
  env: ItemEnv;
  scrollRef: RefObject<HTMLElement | null>;
  /** An item whose row is scrolled into view, drawn even when it lies far down. */
  revealId: string | null;
}) {
  const gridRef = useRef<HTMLDivElement>(null);
  const { columns, rowGap, columnGap } = gridLayout(size, useWindowWidth());
  const width = useInnerWidth(gridRef);
  const cardWidth = (width - (columns - 1) * columnGap * remPx) / columns;
  const rowHeight = Math.max(gridMinRowHeight, (cardWidth * 9) / 16 + cardTextHeight) + rowGap * remPx;
  const rowCount = Math.ceil(list.length / columns);

  const virtualizer = useVirtualizer({
    count: rowCount,
    getScrollElement: () => scrollRef.current,
    estimateSize: () => rowHeight,
    overscan: gridOverscanRows,
    scrollMargin: gridRef.current?.offsetTop ?? 0,
  });
  useEffect(() => virtualizer.measure(), [virtualizer, rowHeight]);
  useEffect(() => {
    const at = revealId === null ? -1 : list.findIndex((video) => video.id === revealId);
    if (at >= 0) virtualizer.scrollToIndex(Math.floor(at / columns), { align: 'center' });
    // Only when an item is to be revealed, not when the list or its layout changes afterwards.
  }, [revealId]);

  // Cards fade in when a load or a filter change brings them, not when scrolling does.
  const offset = virtualizer.scrollOffset ?? 0;
  const [shown, setShown] = useState<ListShown & { list: readonly Video[] }>(() => ({
    list,
    at: performance.now(),
    offset,
  }));
  if (shown.list !== list) setShown({ list, at: performance.now(), offset });
  const fadeIn = shown.list !== list || cardFadesIn(shown, performance.now(), offset);

  // No row until the grid's width is known, measured before the first paint: the cards would be drawn
  // at a size they do not have, then again.
  const rows = width > 0 ? virtualizer.getVirtualItems() : [];

  const rowStyle = useMemo(
    () => ({ gridTemplateColumns: `repeat(${columns}, minmax(0, 1fr))`, columnGap: `${columnGap}rem` }),
    [columns, columnGap],
  );

  return (
    <div ref={gridRef} className="relative w-full" style={{ height: virtualizer.getTotalSize() }}>
      {rows.map((row) => (
        <div
          key={row.key}
          data-index={row.index}
          ref={virtualizer.measureElement}
          className="absolute left-0 top-0 grid w-full"
          style={{
            ...rowStyle,
            paddingBottom: `${rowGap}rem`,
            transform: `translateY(${row.start - virtualizer.options.scrollMargin}px)`,
          }}
        >
          {list.slice(row.index * columns, row.index * columns + columns).map((video, at) => (
            <GridCard key={video.id} video={video} index={row.index * columns + at} fadeIn={fadeIn} env={env} />
          ))}
        </div>
      ))}
    </div>
  );
}

function GridCard({ video, index, fadeIn, env }: { video: Video; index: number; fadeIn: boolean; env: ItemEnv }) {
  // Decided when the card appears: a card already fading in keeps its animation.
  const [fadesIn] = useState(fadeIn);
  const missing = env.missingVideoIds.has(video.id);
  return (
    <div
      id={`video-container-${video.id}`}
      data-grid-item
      className={`relative hover:z-10 ${fadesIn ? 'rk-rise-in' : ''}`}
      style={fadesIn ? { animationDelay: `${cardFadeDelayMs(index)}ms` } : undefined}
      title={missing ? missingTooltip : undefined}
    >
      <DraggableVideoCard
        video={video}
        onClick={env.onItemClick}
        showHoverPreview={env.showHoverPreview}
        refreshKey={env.refreshKey}
        onContextMenu={env.onItemContextMenu}
        acceptsTag={env.acceptsTag}
        onClearCustomThumbnail={env.onClearCustomThumbnail}
        missing={missing}
        selected={env.selectionMode ? env.selectedIds.has(video.id) : undefined}
        onToggleSelection={env.onToggleSelection}
      />
    </div>
  );
}

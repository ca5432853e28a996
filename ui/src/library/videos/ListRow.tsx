import { Film, Music } from 'lucide-react';
import { Fragment, memo, useState, type ReactNode, type Ref } from 'react';
import type { Video } from '../../lib/records';
import type { MediaType } from '../../lib/settings';
import { formatExtension, formatTime } from '../../lib/format';
import { useLazyVisible } from '../../lib/use-lazy-visible';
import { useDragRunning } from '../dnd/drag-running';
import { formatFileSize, formatLocalDate, tagLine, thumbnailAddress } from '../../model/item-display';
import { MissingBadge, RatingBadge } from './ItemBadges';
import { columnGapPx, thumbnailGrows, titleIndentPx, type ListColumns, type YieldingColumn } from './list-columns';

/** The column titles; in a selection mode they leave room for the rows' check boxes. */
export function ListHeader({
  mediaType,
  columns,
  selectionMode = false,
  ref,
}: {
  mediaType: MediaType;
  columns: ListColumns;
  selectionMode?: boolean;
  /** The header is as wide as the rows' columns: the list measures it. */
  ref?: Ref<HTMLDivElement>;
}) {
  return (
    <div
      ref={ref}
      className={`grid px-2 py-1 text-[11px] uppercase tracking-wide text-text-secondary ${
        selectionMode ? 'ml-8' : ''
      }`}
      style={{ gridTemplateColumns: columns.template, columnGap: columnGapPx }}
      data-testid="list-header"
    >
      <span />
      <span className="truncate" style={{ marginLeft: titleIndentPx.rest }}>
        Title
      </span>
      {shownColumns(columns).map(({ heading, headingClass }, at) => (
        <span key={at} className={headingClass}>
          {heading(mediaType)}
        </span>
      ))}
    </div>
  );
}

interface ListColumn {
  heading: (mediaType: MediaType) => string;
  headingClass?: string;
  cell: (video: Video) => ReactNode;
  /** Set on the columns that give way in a narrow list. */
  yields?: YieldingColumn;
}

/** The columns after the thumbnail and the title: each heading beside the cell it heads. */
const detailColumns: readonly ListColumn[] = [
  {
    heading: (mediaType) => (mediaType === 'audio' ? 'Artist / Album' : 'Resolution'),
    headingClass: 'truncate',
    cell: (video) =>
      video.mediaType === 'audio' ? (
        <div className="min-w-0 text-xs">
          <p className="truncate" title={video.artist || '—'}>
            {video.artist || '—'}
          </p>
          <p className="truncate text-text-secondary" title={video.album || '—'}>
            {video.album || '—'}
          </p>
        </div>
      ) : (
        <span className="text-xs" data-testid="item-resolution">
          {video.resolution || '—'}
        </span>
      ),
  },
  {
    heading: () => 'Duration',
    cell: (video) => (
      <span className="text-xs" data-testid="item-duration">
        {formatTime(video.duration)}
      </span>
    ),
  },
  {
    heading: () => 'Size',
    cell: (video) => <span className="text-xs">{formatFileSize(video.fileSize)}</span>,
    yields: 'size',
  },
  {
    heading: () => 'Format',
    cell: (video) => <span className="text-xs">{formatExtension(video.videoUrl)}</span>,
    yields: 'format',
  },
  {
    heading: () => 'Date',
    cell: (video) => <span className="text-xs">{formatLocalDate(video.createdAt)}</span>,
    yields: 'date',
  },
];

/** The detail columns a list of this width shows, in their order. */
function shownColumns(columns: ListColumns): readonly ListColumn[] {
  return detailColumns.filter(({ yields }) => !yields || columns.shown.has(yields));
}

export interface ListRowProps {
  video: Video;
  columns: ListColumns;
  showHoverPreview?: boolean;
  refreshKey?: number;
  forceHover?: boolean;
  /** The file is gone: the row is dimmed and its thumbnail carries the warning badge. */
  missing?: boolean;
}

export const ListRow = memo(function ListRow({
  video,
  columns,
  showHoverPreview = true,
  refreshKey,
  forceHover = false,
  missing = false,
}: ListRowProps) {
  const { ref, visible } = useLazyVisible<HTMLDivElement>('200px');
  const [ownHover, setOwnHover] = useState(false);
  const [failed, setFailed] = useState(false);
  const audio = video.mediaType === 'audio';
  const dragRunning = useDragRunning();
  const enlarged = (ownHover || forceHover) && showHoverPreview && !dragRunning;
  const grown = enlarged && thumbnailGrows(video.mediaType);
  const frame = video.needsExternalPlayer ? 'ring-2 ring-yellow-400' : '';
  const Icon = audio ? Music : Film;

  return (
    <div
      ref={ref}
      className={`relative grid items-center rounded-lg px-2 py-1 text-sm transition-all duration-200 hover:bg-surface-hover ${
        enlarged ? 'z-10' : ''
      }`}
      style={{ gridTemplateColumns: columns.template, columnGap: columnGapPx }}
      onMouseEnter={() => setOwnHover(true)}
      onMouseLeave={() => setOwnHover(false)}
    >
      <div className={`relative w-20 transition-all duration-200 ${grown ? 'h-[110px]' : 'h-11'}`}>
        <div
          className={`absolute bottom-0 left-0 h-11 w-20 origin-bottom-left overflow-hidden rounded bg-surface-hover transition-transform duration-200 ${frame} ${
            grown ? 'scale-[2.4] shadow-xl' : ''
          }`}
        >
          {video.thumbnailUrl !== '' && !failed && visible ? (
            <img
              src={thumbnailAddress(video.thumbnailUrl, refreshKey)}
              alt=""
              loading="lazy"
              draggable={false}
              onError={() => setFailed(true)}
              className="h-full w-full object-cover"
            />
          ) : (
            <div className="flex h-full items-center justify-center text-text-secondary">
              <Icon size={18} />
            </div>
          )}
          <RatingBadge rating={video.rating} className="absolute right-0 top-0 scale-75" />
        </div>
        {/* In the thumbnail's cell rather than before the row, so the row's columns stay under the header's. */}
        {missing && (
          <MissingBadge className="absolute bottom-0.5 left-0.5 z-10 origin-bottom-left scale-90 whitespace-nowrap" />
        )}
      </div>
      <div
        className="min-w-0 transition-all duration-200"
        style={{ marginLeft: grown ? titleIndentPx.enlarged : titleIndentPx.rest }}
      >
        <p className="truncate font-medium" title={video.title} data-testid="item-title">
          {video.title}
        </p>
        {video.tags.length > 0 && (
          <p className="truncate text-xs text-text-secondary" data-testid="item-tags">
            {tagLine(video)}
          </p>
        )}
      </div>
      {shownColumns(columns).map(({ cell }, at) => (
        <Fragment key={at}>{cell(video)}</Fragment>
      ))}
      {/* The missing look as a flat fill of the page's colour, not an opacity layer and a filter per row. */}
      {missing && (
        <div className="pointer-events-none absolute inset-0 rounded-lg bg-background/40" data-testid="missing-veil" />
      )}
    </div>
  );
});

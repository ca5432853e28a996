import { ImageOff, Music, X } from 'lucide-react';
import { memo, useState, type CSSProperties } from 'react';
import type { Video } from '../../lib/records';
import { formatTime } from '../../lib/format';
import { useLazyVisible } from '../../lib/use-lazy-visible';
import {
  formatLocalDate,
  hoverPanelPlacement,
  previewAddress,
  resolutionLabel,
  tagLine,
  thumbnailAddress,
  type PanelPlacement,
} from './item-display';
import { RatingBadge } from './ItemBadges';

export interface VideoCardProps {
  video: Video;
  compact?: boolean;
  showHoverPreview?: boolean;
  refreshKey?: number;
  forceHover?: boolean;
  onClearCustomThumbnail?: (video: Video) => void;
}

/** A card of one item: the grid, the drag preview (wide) and the player's related list (compact). */
export const VideoCard = memo(function VideoCard({
  video,
  compact = false,
  showHoverPreview = true,
  refreshKey,
  forceHover = false,
  onClearCustomThumbnail,
}: VideoCardProps) {
  const { ref, visible } = useLazyVisible<HTMLDivElement>('200px');
  const [ownHover, setOwnHover] = useState(false);
  const [panelAt, setPanelAt] = useState<{ rect: DOMRect; placement: PanelPlacement } | null>(null);
  const hovered = ownHover || forceHover;

  const beginHover = () => {
    setOwnHover(true);
    const rect = ref.current?.getBoundingClientRect();
    if (rect) setPanelAt({ rect, placement: hoverPanelPlacement(rect, window.innerWidth) });
  };

  const thumbnail = (
    <Thumbnail
      video={video}
      visible={visible}
      hovered={hovered}
      refreshKey={refreshKey}
      showResolution={!compact}
      onClearCustomThumbnail={onClearCustomThumbnail}
    />
  );

  const panel =
    hovered && showHoverPreview && panelAt ? (
      <HoverDetails video={video} rect={panelAt.rect} placement={panelAt.placement} compact={compact} />
    ) : null;

  if (compact) {
    return (
      <div ref={ref} className="flex gap-3" onMouseEnter={beginHover} onMouseLeave={() => setOwnHover(false)}>
        <div className="w-40 shrink-0">{thumbnail}</div>
        <div className="min-w-0">
          <p className="line-clamp-2 text-sm font-medium" title={video.title}>
            {video.title}
          </p>
          <p className="text-xs text-text-secondary">{formatLocalDate(video.createdAt)}</p>
        </div>
        {panel}
      </div>
    );
  }

  return (
    <div
      ref={ref}
      className={`transition-transform duration-200 ${hovered ? '-translate-y-1' : ''}`}
      onMouseEnter={beginHover}
      onMouseLeave={() => setOwnHover(false)}
    >
      {thumbnail}
      <div className="mt-3 flex gap-3">
        <div className="flex h-9 w-9 shrink-0 items-center justify-center rounded-full bg-surface-hover text-sm font-semibold">
          {video.title.charAt(0).toUpperCase()}
        </div>
        <div className="min-w-0">
          <p className="line-clamp-2 break-all text-sm font-medium" data-testid="item-title">
            {video.title}
          </p>
          <p className="truncate text-xs text-text-secondary" data-testid="item-tags">
            {video.tags.length > 0 ? tagLine(video) : 'No tags'}
          </p>
        </div>
      </div>
      {panel}
    </div>
  );
});

function Thumbnail({
  video,
  visible,
  hovered,
  refreshKey,
  showResolution,
  onClearCustomThumbnail,
}: {
  video: Video;
  visible: boolean;
  hovered: boolean;
  refreshKey?: number;
  showResolution: boolean;
  onClearCustomThumbnail?: (video: Video) => void;
}) {
  const [failed, setFailed] = useState(false);
  const audio = video.mediaType === 'audio';
  const preview = hovered && !audio;
  const clearable = video.customThumbnail && onClearCustomThumbnail !== undefined;
  const label = showResolution && !audio ? resolutionLabel(video.resolution) : null;
  const frame = video.needsExternalPlayer ? 'ring-4 ring-yellow-400' : '';

  let picture;
  if (audio && video.thumbnailUrl === '') {
    picture = (
      <div className="flex h-full items-center justify-center bg-gradient-to-br from-accent/60 to-surface">
        <Music size={32} />
      </div>
    );
  } else if (!visible) {
    picture = <div className="h-full animate-pulse bg-surface-hover" />;
  } else if (failed || video.thumbnailUrl === '') {
    picture = (
      <div className="flex h-full flex-col items-center justify-center gap-1 bg-surface-hover text-xs text-text-secondary">
        <ImageOff size={24} />
        Thumbnail unavailable
      </div>
    );
  } else {
    picture = (
      <img
        src={thumbnailAddress(video.thumbnailUrl, refreshKey)}
        alt=""
        loading="lazy"
        draggable={false}
        onError={() => setFailed(true)}
        className={`h-full w-full object-cover transition duration-300 ${preview ? 'scale-105 opacity-0' : ''}`}
      />
    );
  }

  return (
    <div className={`relative aspect-video overflow-hidden rounded-xl bg-surface ${frame}`}>
      {picture}
      {preview && (
        <video
          src={previewAddress(video)}
          muted
          loop
          autoPlay
          playsInline
          className="absolute inset-0 h-full w-full object-cover"
        />
      )}
      {label && (
        <span className="absolute left-2 top-2 rounded bg-black/70 px-1 text-[10px] font-semibold text-white" data-testid="item-resolution">
          {label}
        </span>
      )}
      <RatingBadge rating={video.rating} className={`absolute top-2 ${clearable && hovered ? 'right-10' : 'right-2'}`} />
      {clearable && hovered && (
        <button
          type="button"
          title="カスタムサムネイルを解除"
          className="absolute right-2 top-2 rounded bg-black/70 p-1 text-white"
          onPointerDown={(event) => event.stopPropagation()}
          onClick={(event) => {
            event.stopPropagation();
            onClearCustomThumbnail?.(video);
          }}
        >
          <X size={12} />
        </button>
      )}
      <span className="absolute bottom-2 right-2 rounded bg-black/80 px-1 text-xs text-white" data-testid="item-duration">
        {formatTime(video.duration)}
      </span>
    </div>
  );
}

function HoverDetails({
  video,
  rect,
  placement,
  compact,
}: {
  video: Video;
  rect: DOMRect;
  placement: PanelPlacement;
  compact: boolean;
}) {
  const offset = compact ? 16 : 24;
  const width = compact ? 384 : Math.max(250, rect.width * 1.5);
  const style: CSSProperties = { width };
  if (placement.below) style.top = rect.bottom + 8;
  else style.bottom = window.innerHeight - rect.top + 8;
  if (placement.align === 'left') style.left = Math.max(0, rect.left - offset);
  else if (placement.align === 'right') style.right = Math.max(0, window.innerWidth - rect.right - offset);
  else style.left = rect.left + rect.width / 2 - width / 2;
  return (
    <div
      className="pointer-events-none fixed z-50 animate-[rk-pop_0.25s_ease-out] rounded-xl bg-surface p-3 shadow-2xl"
      style={style}
      data-testid="hover-details"
    >
      <p className="line-clamp-3 text-sm font-semibold">{video.title}</p>
      <div className="mt-2 flex flex-wrap gap-1">
        {video.tags.length > 0 ? (
          video.tags.map((tag) => (
            <span key={tag.id} className="rounded-full bg-surface-hover px-2 py-0.5 text-xs">
              {tag.name}
            </span>
          ))
        ) : (
          <span className="text-xs text-text-secondary">No tags</span>
        )}
      </div>
    </div>
  );
}

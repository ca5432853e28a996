import { ImageOff, Music, X } from 'lucide-react';
import { memo, useState } from 'react';
import { createPortal } from 'react-dom';
import type { Video } from '../../lib/records';
import { formatTime } from '../../lib/format';
import { layers } from '../../lib/layers';
import { useLazyVisible } from '../../lib/use-lazy-visible';
import { useDragRunning } from '../dnd/drag-running';
import {
  formatLocalDate,
  hoverPanelBox,
  previewAddress,
  resolutionLabel,
  tagLine,
  thumbnailAddress,
  type PanelBox,
} from '../../model/item-display';
import { MissingBadge, RatingBadge, SelectionCheckbox } from './ItemBadges';

export interface VideoCardProps {
  video: Video;
  compact?: boolean;
  showHoverPreview?: boolean;
  refreshKey?: number;
  forceHover?: boolean;
  onClearCustomThumbnail?: (video: Video) => void;
  /** The file is gone: the card is dimmed and carries the warning badge. */
  missing?: boolean;
  /** In a selection mode, whether the item is chosen; undefined outside the selection modes. */
  selected?: boolean;
  onToggleSelection?: (id: string) => void;
}

/** A card of one item: the grid, the drag preview (wide) and the player's related list (compact). */
export const VideoCard = memo(function VideoCard({
  video,
  compact = false,
  showHoverPreview = true,
  refreshKey,
  forceHover = false,
  onClearCustomThumbnail,
  missing = false,
  selected,
  onToggleSelection,
}: VideoCardProps) {
  const { ref, visible } = useLazyVisible<HTMLDivElement>('200px');
  const [ownHover, setOwnHover] = useState(false);
  const [panelBox, setPanelBox] = useState<PanelBox | null>(null);
  const hovered = ownHover || forceHover;
  const dragRunning = useDragRunning();

  const beginHover = () => {
    setOwnHover(true);
    // Measured as the hover begins, in window coordinates.
    const rect = ref.current?.getBoundingClientRect();
    if (rect) setPanelBox(hoverPanelBox(rect, { width: window.innerWidth, height: window.innerHeight }, compact));
  };

  const thumbnail = (
    <Thumbnail
      video={video}
      visible={visible}
      hovered={hovered}
      refreshKey={refreshKey}
      showResolution={!compact}
      onClearCustomThumbnail={onClearCustomThumbnail}
      missing={missing}
      selected={selected}
      onToggleSelection={onToggleSelection}
    />
  );

  // Drawn at the root of the document: inside the card it would be moved by every transformed
  // ancestor (the virtual grid's rows, the lifted card), while its place is taken in window coordinates.
  const panel =
    hovered && showHoverPreview && !dragRunning && panelBox
      ? createPortal(<HoverDetails video={video} box={panelBox} />, document.body)
      : null;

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
      className={`relative transition-transform duration-200 ${hovered ? '-translate-y-1' : ''}`}
      onMouseEnter={beginHover}
      onMouseLeave={() => setOwnHover(false)}
    >
      {thumbnail}
      {(missing || selected) && <CardVeil missing={missing} selected={selected === true} hovered={hovered} />}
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
  missing,
  selected,
  onToggleSelection,
}: {
  video: Video;
  visible: boolean;
  hovered: boolean;
  refreshKey?: number;
  showResolution: boolean;
  onClearCustomThumbnail?: (video: Video) => void;
  missing: boolean;
  selected: boolean | undefined;
  onToggleSelection?: (id: string) => void;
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
      {/* Each corner holds its own badges side by side, so none covers another; they sit above the
          veil of a missing or selected card and keep their colours. */}
      <div className="absolute left-2 top-2 z-10 flex items-center gap-1">
        {selected !== undefined && (
          <SelectionCheckbox selected={selected} missing={missing} onToggle={() => onToggleSelection?.(video.id)} />
        )}
        {label && (
          <span className="rounded bg-black/70 px-1 text-[10px] font-semibold text-white" data-testid="item-resolution">
            {label}
          </span>
        )}
      </div>
      <div className="absolute right-2 top-2 z-10 flex items-center gap-1">
        <RatingBadge rating={video.rating} />
        {clearable && hovered && (
          <button
            type="button"
            title="カスタムサムネイルを解除"
            className="rounded bg-black/70 p-1 text-white"
            onPointerDown={(event) => event.stopPropagation()}
            onClick={(event) => {
              event.stopPropagation();
              onClearCustomThumbnail?.(video);
            }}
          >
            <X size={12} />
          </button>
        )}
      </div>
      {missing && <MissingBadge className="absolute bottom-2 left-2 z-10" />}
      <span
        className="absolute bottom-2 right-2 z-10 rounded bg-black/80 px-1 text-xs text-white"
        data-testid="item-duration"
      >
        {formatTime(video.duration)}
      </span>
    </div>
  );
}

/**
 * The look of a missing card (60 % opacity, 80 % while hovered) and the dark veil of a selected one,
 * painted over the card in the page's background colour: one flat fill instead of an opacity layer
 * and a filter per card, which made scrolling a library of missing files about twice as slow.
 */
function CardVeil({ missing, selected, hovered }: { missing: boolean; selected: boolean; hovered: boolean }) {
  return (
    <>
      {missing && (
        <div
          className={`pointer-events-none absolute inset-0 rounded-xl ${hovered ? 'bg-background/20' : 'bg-background/40'}`}
          data-testid="missing-veil"
        />
      )}
      {selected && <div className="pointer-events-none absolute inset-0 rounded-xl bg-black/40" />}
    </>
  );
}

function HoverDetails({ video, box }: { video: Video; box: PanelBox }) {
  return (
    <div
      className="pointer-events-none fixed animate-[rk-pop_0.25s_ease-out] rounded-xl bg-surface p-3 shadow-2xl"
      style={{ ...box, zIndex: layers.popup }}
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

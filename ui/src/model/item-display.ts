// What cards and rows show of an item, and where the hover details go. Pure, so the rules are
// tested without drawing anything.

import { atMediaTime, mediaUrl, withCacheStamp } from '../lib/media-url';
import type { ScanProgress, Video } from '../lib/records';
import type { ThumbnailSize } from '../lib/settings';

/** The thumbnail address, stamped with `refreshKey` so a changed image is fetched again. */
export function thumbnailAddress(thumbnailUrl: string, refreshKey: number | null | undefined): string {
  const url = mediaUrl(thumbnailUrl);
  return refreshKey ? withCacheStamp(url, refreshKey) : url;
}

/** The hover preview starts at a tenth of the duration. */
export function previewAddress(video: Video): string {
  return atMediaTime(mediaUrl(video.videoUrl), Math.max(0, video.duration * 0.1));
}

const resolutionSteps: readonly [number, string][] = [
  [2000, '4K'],
  [1400, '1440p'],
  [1000, '1080p'],
  [700, '720p'],
  [450, '480p'],
  [300, '360p'],
];

/** "1080p" and the like from "WIDTHxHEIGHT", by the height; no label for any other text. */
export function resolutionLabel(resolution: string | null): string | null {
  const parts = (resolution ?? '').split('x');
  if (parts.length !== 2) return null;
  const height = Number.parseInt(parts[1] ?? '', 10);
  if (Number.isNaN(height)) return null;
  const step = resolutionSteps.find(([least]) => height >= least);
  return step ? step[1] : `${height}p`;
}

export function formatFileSize(fileSize: number | null): string {
  return fileSize ? `${(fileSize / 1_048_576).toFixed(1)} MB` : '—';
}

export function formatLocalDate(createdAt: string): string {
  const date = new Date(createdAt);
  return Number.isNaN(date.getTime()) ? '' : date.toLocaleDateString();
}

export function tagLine(video: Video): string {
  return video.tags.map((tag) => tag.name).join(' • ');
}

export function ratingText(rating: number): string {
  return rating > 0 ? `+${rating}` : String(rating);
}

export interface PanelPlacement {
  below: boolean;
  /** Which card edge the panel lines up with. */
  align: 'left' | 'right' | 'center';
}

/**
 * Where the hover details open: below a card near the top of the window, else above; lined up with
 * the card's left edge near the window's left, with its right edge near the right, else centred.
 */
export function hoverPanelPlacement(
  card: { top: number; left: number; right: number },
  windowWidth: number,
): PanelPlacement {
  const below = card.top < 400;
  if (card.left < 800) return { below, align: 'left' };
  if (card.right > windowWidth - 800) return { below, align: 'right' };
  return { below, align: 'center' };
}

/** Where the hover details go, in window coordinates; `top` or `bottom` is set, the other not. */
export interface PanelBox {
  left: number;
  width: number;
  top?: number;
  bottom?: number;
}

/** The hover details of a card: beside the card by the placement rule, kept inside the window's width. */
export function hoverPanelBox(
  card: { top: number; bottom: number; left: number; right: number; width: number },
  view: { width: number; height: number },
  compact: boolean,
): PanelBox {
  const placement = hoverPanelPlacement(card, view.width);
  const offset = compact ? 16 : 24;
  const width = compact ? 384 : Math.max(250, card.width * 1.5);
  const gap = 8;
  let left;
  if (placement.align === 'left') left = card.left - offset;
  else if (placement.align === 'right') left = card.right + offset - width;
  else left = card.left + card.width / 2 - width / 2;
  // The rule was made for wide windows; in a narrow one it would push the panel past an edge.
  left = Math.max(gap, Math.min(left, view.width - width - gap));
  return placement.below
    ? { left, width, top: card.bottom + gap }
    : { left, width, bottom: view.height - card.top + gap };
}

// Window-width breakpoints of the page, and the grid's columns and gaps (rem) per card size.
const breakpoints = [640, 768, 1024, 1280, 1536] as const;
const gridLayouts: Record<
  Exclude<ThumbnailSize, 'detail'>,
  { columns: number[]; rowGap: number; columnGap: number }
> = {
  small: { columns: [2, 3, 4, 5, 6, 8], rowGap: 1.5, columnGap: 0.75 },
  medium: { columns: [1, 2, 2, 3, 4, 5], rowGap: 2, columnGap: 1 },
  large: { columns: [1, 1, 2, 2, 3, 4], rowGap: 2.5, columnGap: 1.5 },
  xlarge: { columns: [1, 1, 1, 1, 2, 3], rowGap: 3.5, columnGap: 2.25 },
};

export function gridLayout(size: ThumbnailSize, windowWidth: number) {
  const layout = gridLayouts[size === 'detail' ? 'medium' : size];
  const step = breakpoints.filter((width) => windowWidth >= width).length;
  return { columns: layout.columns[step] ?? 1, rowGap: layout.rowGap, columnGap: layout.columnGap };
}

/** The grid's rows are at least this high (px), and this many rows beyond the visible ones are drawn. */
export const gridMinRowHeight = 120;
export const gridOverscanRows = 2;

/** The most cards any grid draws in a window `windowHeight` px high before it scrolls. */
export function mostCardsOnScreen(windowHeight: number): number {
  const mostColumns = Math.max(...Object.values(gridLayouts).flatMap((layout) => layout.columns));
  return mostColumns * (Math.ceil(windowHeight / gridMinRowHeight) + 2 * gridOverscanRows);
}

/** The moment a list was first drawn, and the view's scroll offset then. */
export interface ListShown {
  at: number;
  offset: number;
}

/** How long after a load or a filter change cards drawn anew still fade in. */
export const cardFadeInWindowMs = 1000;

/**
 * Whether a card appearing now fades in: only while the list is new and the view has not moved.
 * Cards that appear because the view scrolled come in at once, or a fast scroll would show blanks.
 */
export function cardFadesIn(shown: ListShown, now: number, offset: number): boolean {
  return offset === shown.offset && now - shown.at < cardFadeInWindowMs;
}

/** Cards fade in one after another; from the 11th on they all wait the same. */
export function cardFadeDelayMs(index: number): number {
  return index >= 10 ? 300 : 30 * index;
}

export function emptyHint(searchText: string, selectedTags: readonly string[]): string {
  if (searchText !== '') return `No results for "${searchText}"`;
  if (selectedTags.length > 0) return 'Try removing some tag filters';
  return 'Scan a folder to add videos';
}

export function scanStripLabel(progress: ScanProgress): string {
  const stage =
    progress.stage === 'thumbnail'
      ? 'サムネイル生成中: '
      : progress.stage === 'scanning'
        ? 'スキャン中: '
        : '動画を追加中: ';
  return stage + progress.file;
}

export function scanStripPercent(progress: ScanProgress): number {
  return Math.max(5, (progress.current / Math.max(1, progress.total)) * 100);
}

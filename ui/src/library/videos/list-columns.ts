// The list form's columns. The title takes the rest of the row; in a narrow list the other columns
// give way before it does, so a title stays readable in any window the page allows.

import type { MediaType } from '../../lib/settings';

/** The columns that give way, in the order they do: the ones a user needs least first. */
const yielding = [
  { key: 'date', px: 84 },
  { key: 'format', px: 56 },
  { key: 'size', px: 72 },
] as const;

export type YieldingColumn = (typeof yielding)[number]['key'];

const thumbnailPx = 72;
const resolutionPx = 100;
/** Artist / Album narrows to its least before anything else gives way. */
const artistAlbumPx = { least: 140, most: 190 };
const durationPx = 70;
/** 0.375 rem between columns. */
export const columnGapPx = 6;
/** About this much of a title stays visible, hovered or not. */
const readableTitlePx = 160;

/** The title's indent: at rest, and beside the enlarged thumbnail of a hovered video row. */
export const titleIndentPx = { rest: 12, enlarged: 160 };

/** Only a video row's thumbnail grows on hover; an audio row is just raised. */
export const thumbnailGrows = (mediaType: string): boolean => mediaType !== 'audio';

export interface ListColumns {
  /** The yielding columns still shown. */
  shown: ReadonlySet<YieldingColumn>;
  /** The header's and every row's `grid-template-columns`. */
  template: string;
}

/**
 * The columns of a list whose rows have `width` px for their columns. `hoverDetails`: hovered rows
 * enlarge, which moves a video title further in.
 */
export function listColumns(width: number, mediaType: MediaType, hoverDetails: boolean): ListColumns {
  const indent = hoverDetails && thumbnailGrows(mediaType) ? titleIndentPx.enlarged : titleIndentPx.rest;
  const titleNeeds = indent + readableTitlePx;
  for (let given = 0; ; given++) {
    const kept = yielding.slice(given);
    const tracks = 4 + kept.length;
    const room =
      width - thumbnailPx - durationPx - kept.reduce((sum, column) => sum + column.px, 0) - columnGapPx * (tracks - 1);
    const thirdPx =
      mediaType === 'audio'
        ? Math.min(artistAlbumPx.most, Math.max(artistAlbumPx.least, room - titleNeeds))
        : resolutionPx;
    if (room - thirdPx >= titleNeeds || kept.length === 0) {
      const shown = new Set<YieldingColumn>(kept.map((column) => column.key));
      // The yielding columns stand in the row as size, format, date.
      const rest = [...kept].reverse().map((column) => `${column.px}px`);
      return {
        shown,
        template: [`${thumbnailPx}px`, 'minmax(0,1fr)', `${thirdPx}px`, `${durationPx}px`, ...rest].join(' '),
      };
    }
  }
}

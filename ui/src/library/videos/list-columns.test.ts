import { describe, expect, it } from 'vitest';
import type { MediaType } from '../../lib/settings';
import { listColumns, type YieldingColumn } from './list-columns';

/** What the title is left with: the row's width less the other columns and the gaps. */
function titlePx(width: number, template: string): number {
  const tracks = template.split(' ');
  const fixed = tracks.filter((track) => track.endsWith('px')).reduce((sum, track) => sum + parseFloat(track), 0);
  return width - fixed - 6 * (tracks.length - 1);
}

const shownOf = (width: number, mediaType: MediaType, hoverDetails: boolean) =>
  [...listColumns(width, mediaType, hoverDetails).shown].sort();

describe('listColumns', () => {
  // Row widths of a 1280, 1024, 900 and 800 px window beside the sidebar.
  it.each<[number, MediaType, boolean, YieldingColumn[], number, number]>([
    // A video title moves 10 rem in beside a hovered row's thumbnail, so it needs that much more.
    [944, 'video', true, ['date', 'format', 'size'], 100, 454],
    [688, 'video', true, ['size'], 100, 350],
    [564, 'video', true, [], 100, 304],
    [464, 'video', true, [], 100, 204],
    [564, 'video', false, ['size'], 100, 226],
    // Artist / Album narrows to 140 px before anything gives way, and widens again once a column has.
    [944, 'audio', true, ['date', 'format', 'size'], 190, 364],
    [720, 'audio', true, ['date', 'format', 'size'], 158, 172],
    [701, 'audio', true, ['format', 'size'], 190, 211],
    [564, 'audio', true, ['size'], 154, 172],
    [464, 'audio', true, [], 140, 164],
  ])(
    '%i px of %s rows (hover details %s) show %j, the third column %i px, the title %i px',
    (width, mediaType, hover, shown, third, title) => {
      const columns = listColumns(width, mediaType, hover);
      expect([...columns.shown].sort()).toEqual([...shown].sort());
      expect(columns.template.split(' ')[2]).toBe(`${third}px`);
      expect(titlePx(width, columns.template)).toBe(title);
    },
  );

  it('lays the columns out as thumbnail, title, third, duration, size, format, date', () => {
    expect(listColumns(944, 'video', true).template).toBe('72px minmax(0,1fr) 100px 70px 72px 56px 84px');
    expect(listColumns(688, 'video', true).template).toBe('72px minmax(0,1fr) 100px 70px 72px');
  });

  it('gives way date first, then format, then size, and only while the title would be short of room', () => {
    const order = ['date', 'format', 'size'];
    for (const mediaType of ['video', 'audio'] as const) {
      for (const hover of [true, false]) {
        let before = 0;
        for (let width = 1400; width >= 200; width -= 7) {
          const shown = shownOf(width, mediaType, hover);
          // Always the last ones of the order, and never more of them as the row narrows.
          expect(shown).toEqual(order.slice(order.length - shown.length).sort());
          if (before) expect(shown.length).toBeLessThanOrEqual(before);
          before = shown.length;
          const title = titlePx(width, listColumns(width, mediaType, hover).template);
          if (shown.length > 0) expect(title).toBeGreaterThanOrEqual(mediaType === 'video' && hover ? 320 : 172);
        }
      }
    }
  });
});

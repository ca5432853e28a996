import { describe, expect, it } from 'vitest';
import { mediaUrl } from '../lib/media-url';
import {
  cardFadeDelayMs,
  emptyHint,
  formatFileSize,
  gridLayout,
  cardFadesIn,
  hoverPanelBox,
  hoverPanelPlacement,
  resolutionLabel,
  scanStripPercent,
  thumbnailAddress,
} from './item-display';

describe('resolutionLabel', () => {
  it.each([
    ['3840x2160', '4K'],
    ['2560x1440', '1440p'],
    ['1920x1080', '1080p'],
    ['1920x1036', '1080p'],
    ['1280x720', '720p'],
    ['1280x690', '480p'],
    ['720x480', '480p'],
    ['640x360', '360p'],
    ['320x240', '240p'],
    ['', null],
    ['1920', null],
    ['1x2x3', null],
    [null, null],
  ])('%s gives %s', (resolution, label) => {
    expect(resolutionLabel(resolution)).toBe(label);
  });
});

describe('item texts', () => {
  it.each([
    [null, '—'],
    [0, '—'],
    [1_572_864, '1.5 MB'],
    [13_107_200, '12.5 MB'],
  ])('size %s shows %s', (size, text) => {
    expect(formatFileSize(size)).toBe(text);
  });

  it.each([
    ['abc', [], 'No results for "abc"'],
    ['', ['x'], 'Try removing some tag filters'],
    ['', [], 'Scan a folder to add videos'],
  ])('empty hint for search %j and tags %j', (search, tags, hint) => {
    expect(emptyHint(search, tags)).toBe(hint);
  });
});

describe('thumbnailAddress', () => {
  it('stamps the media URL with ? or &', () => {
    expect(thumbnailAddress('C:\\v\\a.webp', 42)).toBe(`${mediaUrl('C:\\v\\a.webp')}?t=42`);
    expect(thumbnailAddress('http://x/a.webp?s=1', 42)).toBe('http://x/a.webp?s=1&t=42');
    expect(thumbnailAddress('#page-made', 0)).toBe('#page-made');
  });
});

describe('hoverPanelPlacement', () => {
  it.each([
    [{ top: 399, left: 10, right: 300 }, 1920, { below: true, align: 'left' }],
    [{ top: 400, left: 10, right: 300 }, 1920, { below: false, align: 'left' }],
    [{ top: 0, left: 900, right: 1300 }, 1920, { below: true, align: 'right' }],
    [{ top: 0, left: 900, right: 1100 }, 2400, { below: true, align: 'center' }],
  ])('%j in a window %i wide', (card, width, placement) => {
    expect(hoverPanelPlacement(card, width)).toEqual(placement);
  });
});

describe('hoverPanelBox', () => {
  const card = (left: number, top: number, width = 200, height = 150) => ({
    left,
    top,
    width,
    right: left + width,
    bottom: top + height,
  });
  const wide = { width: 1920, height: 1080 };
  it.each([
    ['below, 24 px left of the card', card(300, 100), wide, false, { left: 276, width: 300, top: 258 }],
    ['above a card lower down', card(300, 500), wide, false, { left: 276, width: 300, bottom: 588 }],
    ['right edges lined up, 24 px out', card(1500, 100), wide, false, { left: 1424, width: 300, top: 258 }],
    [
      'kept inside a narrow window',
      card(600, 100, 280),
      { width: 900, height: 800 },
      false,
      { left: 472, width: 420, top: 258 },
    ],
    ['the compact card, 16 px out', card(300, 100), wide, true, { left: 284, width: 384, top: 258 }],
  ])('%s', (_, at, view, compact, box) => {
    expect(hoverPanelBox(at, view, compact)).toEqual(box);
  });
});

describe('cardFadesIn', () => {
  const shown = { at: 1000, offset: 0 };
  it.each([
    ['a card drawn with a new list', 1000, 0, true],
    ['a card drawn just after, the view still', 1900, 0, true],
    ['a card drawn long after, the view still', 2000, 0, false],
    ['a card brought by scrolling', 1100, 480, false],
  ])('%s', (_, now, offset, fades) => {
    expect(cardFadesIn(shown, now, offset)).toBe(fades);
  });
});

describe('grid layout', () => {
  it.each([
    ['small', 639, 2],
    ['small', 640, 3],
    ['small', 1536, 8],
    ['medium', 1280, 4],
    ['large', 768, 2],
    ['xlarge', 1535, 2],
    ['xlarge', 1536, 3],
  ] as const)('%s at %i px has %i columns', (size, width, columns) => {
    expect(gridLayout(size, width).columns).toBe(columns);
  });

  it('delays cards one after another up to the 11th', () => {
    expect([0, 1, 9, 10, 500].map(cardFadeDelayMs)).toEqual([0, 30, 270, 300, 300]);
  });

  it('fills the scan bar at least 5 percent', () => {
    expect(scanStripPercent({ current: 0, total: 0, file: '', stage: 'adding' })).toBe(5);
    expect(scanStripPercent({ current: 3, total: 4, file: '', stage: 'adding' })).toBe(75);
  });
});

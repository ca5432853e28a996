// Reading a large JSON array a piece at a time. The library answer of 100,000 items is tens of
// megabytes; one JSON.parse of it holds the page for a long while. Here the text is scanned for the
// array's own commas, with a checkpoint after each piece, so the page can run the scan in slices
// (lib/slices.ts); each element is then handed to JSON.parse on its own when it is needed, and from
// a long flat array only the elements asked for. Only the element boundaries are found by hand;
// JSON.parse still reads and checks every element that is read.

import type { Steps } from './slices';

const quote = 0x22;
const backslash = 0x5c;
const comma = 0x2c;
const openBrace = 0x7b;
const closeBrace = 0x7d;
const openBracket = 0x5b;
const closeBracket = 0x5d;

const isBlank = (text: string) => /^[ \t\n\r]*$/.test(text);

/** Where the scan of the array's text stands between pieces. */
interface Scan {
  at: number;
  /** Depth inside the current element: commas and the closing bracket at depth 0 belong to the array. */
  depth: number;
  inString: boolean;
  /** The array's closing bracket, once found. */
  closed: number;
}

/** Scans up to `stop`, adding each comma of the array met to `commas`. A plain loop, compiled well. */
function scanPiece(text: string, scan: Scan, stop: number, commas: number[]): void {
  let { at, depth, inString } = scan;
  for (; at < stop; at++) {
    const code = text.charCodeAt(at);
    if (inString) {
      if (code === backslash) at++;
      else if (code === quote) inString = false;
    } else if (code === quote) {
      inString = true;
    } else if (code === openBrace || code === openBracket) {
      depth++;
    } else if (code === closeBrace || code === closeBracket) {
      if (depth === 0) {
        scan.closed = at;
        break;
      }
      depth--;
    } else if (code === comma && depth === 0) {
      commas.push(at);
    }
  }
  scan.at = at;
  scan.depth = depth;
  scan.inString = inString;
}

/** Where one element's text lies in the array's text: from `start` up to `end`, not included. */
export interface ElementText {
  start: number;
  end: number;
}

/**
 * Where each element of the JSON array `text` lies, found a piece at a time without parsing any, so
 * that each can be parsed on its own when it is needed. Throws a SyntaxError for text that is not an
 * array; a malformed element throws when it is parsed.
 */
export function* arrayElementTextsSteps(text: string, pieceChars = 1 << 18): Steps<ElementText[]> {
  const open = text.search(/[^ \t\n\r]/);
  if (open < 0 || text.charCodeAt(open) !== openBracket) throw new SyntaxError('The text is not a JSON array');
  const scan: Scan = { at: open + 1, depth: 0, inString: false, closed: -1 };
  const commas: number[] = [];
  while (scan.closed < 0) {
    if (scan.at >= text.length) throw new SyntaxError('The JSON array is not closed');
    scanPiece(text, scan, Math.min(text.length, scan.at + pieceChars), commas);
    yield;
  }
  if (!isBlank(text.slice(scan.closed + 1))) throw new SyntaxError('Text follows the JSON array');
  if (commas.length === 0 && isBlank(text.slice(open + 1, scan.closed))) return [];
  const ends = [...commas, scan.closed];
  return ends.map((end, at) => ({ start: at === 0 ? open + 1 : (ends[at - 1] as number) + 1, end }));
}

/**
 * The elements at `positions` (ascending, each once) of the flat JSON array in `element`, an array
 * whose elements hold no array or object: only the elements asked for are parsed, and the scan stops
 * after the last of them.
 */
export function flatArrayElementsAt(text: string, element: ElementText, positions: readonly number[]): unknown[] {
  const open = text.indexOf('[', element.start);
  const close = text.lastIndexOf(']', element.end - 1);
  const values: unknown[] = [];
  for (let from = open + 1, index = 0; from <= close && values.length < positions.length; index++) {
    const end = nextCommaAfter(text, from, from, close);
    if (index === positions[values.length]) values.push(JSON.parse(text.slice(from, end)));
    from = end + 1;
  }
  return values;
}

/**
 * The elements of the flat JSON array in `element`, parsed about `pieceChars` characters at a time,
 * with a checkpoint after each piece: a long column never holds the page for long.
 */
export function* flatArraySteps(text: string, element: ElementText, pieceChars = 1 << 18): Steps<unknown[]> {
  const open = text.indexOf('[', element.start);
  const close = text.lastIndexOf(']', element.end - 1);
  const items: unknown[] = [];
  for (let from = open + 1; ; from++) {
    const end = nextCommaAfter(text, from, Math.min(close, from + pieceChars), close);
    const piece = text.slice(from, end);
    if (isBlank(piece)) {
      // "[]" holds no element; a blank piece anywhere else follows a stray comma.
      if (from === open + 1 && end === close) return items;
      throw new SyntaxError('The JSON array holds an empty element');
    }
    for (const item of JSON.parse(`[${piece}]`) as unknown[]) items.push(item);
    if (end === close) return items;
    from = end;
    yield;
  }
}

/** The first comma outside a string at or after `stop` in the flat array's text from `from`, else `close`. */
function nextCommaAfter(text: string, from: number, stop: number, close: number): number {
  let inString = false;
  for (let at = from; at < close; at++) {
    const code = text.charCodeAt(at);
    if (inString) {
      if (code === backslash) at++;
      else if (code === quote) inString = false;
    } else if (code === quote) {
      inString = true;
    } else if (code === comma && at >= stop) {
      return at;
    }
  }
  return close;
}

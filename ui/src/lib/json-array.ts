// Parsing a large JSON array a piece at a time. The library answer of 100,000 items is tens of
// megabytes; one JSON.parse of it holds the page for seconds. Here the text is scanned for the
// array's own commas, and each run of whole elements is handed to JSON.parse on its own, with a
// checkpoint after each, so the page can run the parse in slices (lib/slices.ts). Only the element
// boundaries are found by hand; JSON.parse still reads and checks every element.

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
  /** The array's own commas met since the last piece was cut. */
  commas: number;
}

/** Scans up to `stop`; gives the last comma of the array met, or -1. A plain loop, compiled well. */
function scanPiece(text: string, scan: Scan, stop: number): number {
  let { at, depth, inString } = scan;
  let boundary = -1;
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
      boundary = at;
      scan.commas++;
    }
  }
  scan.at = at;
  scan.depth = depth;
  scan.inString = inString;
  return boundary;
}

// A piece of one element is parsed as it is: wrapping it in brackets would copy it whole first, and
// in a columns answer most pieces are one long column.
function appendParsed<T>(items: T[], piece: string, elements: number): void {
  if (elements === 1) items.push(JSON.parse(piece) as T);
  else for (const item of JSON.parse(`[${piece}]`) as T[]) items.push(item);
}

/**
 * The elements of the JSON array `text`, parsed about `pieceChars` characters at a time. Text that is
 * not an array is parsed whole; malformed text throws JSON.parse's SyntaxError.
 */
export function* parseJsonArraySteps<T>(text: string, pieceChars = 1 << 18): Steps<T[]> {
  const open = text.search(/[^ \t\n\r]/);
  if (open < 0 || text.charCodeAt(open) !== openBracket) return JSON.parse(text) as T[];
  const items: T[] = [];
  const scan: Scan = { at: open + 1, depth: 0, inString: false, closed: -1, commas: 0 };
  let start = open + 1;
  while (scan.closed < 0) {
    if (scan.at >= text.length) return JSON.parse(text) as T[]; // unterminated: let JSON.parse say so
    const boundary = scanPiece(text, scan, Math.min(text.length, scan.at + pieceChars));
    const end = scan.closed >= 0 ? scan.closed : boundary;
    if (end < 0) continue;
    const piece = text.slice(start, end);
    // The commas met so far lie inside the piece, save the one that ends it.
    const elements = end === scan.closed ? scan.commas + 1 : scan.commas;
    scan.commas = 0;
    if (isBlank(piece)) {
      // "[]" holds no element; a blank piece anywhere else is a stray comma, which JSON.parse refuses.
      if (!(scan.closed >= 0 && start === open + 1)) return JSON.parse(text) as T[];
    } else {
      appendParsed(items, piece, elements);
    }
    if (scan.closed >= 0 && !isBlank(text.slice(scan.closed + 1))) return JSON.parse(text) as T[];
    start = end + 1;
    scan.at = Math.max(scan.at, start);
    yield;
  }
  return items;
}

// Why an item does not play, and which screen says so.
//
// This web view reports media error 4 for everything it cannot play: a missing file (the media
// server then answers with an empty body), bytes that are no media, and a codec without a decoder.
// So codes 3 and 4 lead to a file check: a missing file gets the missing-file screen, a present one
// the codec screen. Codes 1 and 2 (and none) are plain load errors.

import { textAfterLastDot } from '../lib/path-names';
import type { Video } from '../lib/records';

export type FailureScreen = 'missing-file' | 'codec' | 'load-error';

const errorNames: Record<number, string> = {
  1: 'ABORTED',
  2: 'NETWORK',
  3: 'DECODE',
  4: 'SRC_NOT_SUPPORTED',
};

/** Whether a media error asks for the file check (true) or is a plain load error. */
export function needsFileCheck(code: number | undefined): boolean {
  return code === 3 || code === 4;
}

export interface MediaErrorReport {
  code: number | undefined;
  message: string | undefined;
  networkState: number;
  readyState: number;
  currentSrc: string;
}

/** The eight console lines of a failed load. */
export function mediaErrorLines(video: Video, report: MediaErrorReport): string {
  const code = report.code ?? 0;
  const rows: [string, string | number][] = [
    ['errorCode    :', `${code} (${errorNames[code] ?? '?'})`],
    ['errorMessage :', report.message ? report.message : '(none)'],
    ['networkState :', report.networkState],
    ['readyState   :', report.readyState],
    ['mediaType    :', video.mediaType],
    ['videoUrl(db) :', video.videoUrl],
    ['currentSrc   :', report.currentSrc],
  ];
  return ['[VideoPlayer] load error', ...rows.map(([label, value]) => `  ${label} ${value}`)].join('\n');
}

/** The codec screen's file type: the lower-cased text after the last "." of the path ("" when there is none). */
export function fileTypeOf(path: string): string {
  return textAfterLastDot(path).toLowerCase();
}

export interface CodecVariants {
  windowsMedia: boolean;
  aac: boolean;
  hevc: boolean;
  other: boolean;
}

/** The flags of the codec screen; each that holds adds its texts, in this order. */
export function codecVariants(path: string, detectedCodec: string | null): CodecVariants {
  const type = fileTypeOf(path);
  const windowsMedia = type === 'wma' || type === 'wmv';
  const aac = type === 'aac' || type === 'm4a';
  const hevc = detectedCodec === 'hevc' || detectedCodec === 'h265';
  return { windowsMedia, aac, hevc, other: !windowsMedia && !aac && !hevc };
}

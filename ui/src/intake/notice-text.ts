// Texts and orders of the registration notices.

import { nameCollator } from '../lib/collator';
import type { DuplicateCandidate } from '../lib/records';
import type { ImportResults } from '../model/registration-results';

const gigabyte = 1024 * 1024 * 1024;
const megabyte = 1024 * 1024;

/** 1.00 GB from a gigabyte on, 1.3 MB from a megabyte on, else whole kilobytes (halves upward). */
export function formatBytes(bytes: number): string {
  if (bytes >= gigabyte) return `${(bytes / gigabyte).toFixed(2)} GB`;
  if (bytes >= megabyte) return `${(bytes / megabyte).toFixed(1)} MB`;
  return `${Math.round(bytes / 1024)} KB`;
}

/** The most pressing thing the notice has to say. */
export function resultsSubtitle(results: ImportResults): string {
  if (
    results.alreadyRegisteredTitles.length > 0 ||
    results.unsupportedNames.length > 0 ||
    results.failedEntries.length > 0
  ) {
    return '取り込めなかったファイルがあります。';
  }
  if (results.thumbnailFailedTitles.length > 0)
    return 'ファイルは登録できましたが、一部のサムネイル生成に失敗しました。';
  if (results.externalOnlyEntries.length > 0) return '外部プレーヤー専用として取り込まれたファイルがあります。';
  if (results.duplicateCandidates.length > 0) return '内容が同じ可能性のあるファイルが見つかりました。';
  return '取り込みが完了しました。';
}

/** Green only when every file came in cleanly. */
export function resultsAllClear(results: ImportResults): boolean {
  return (
    results.importedTitles.length > 0 &&
    results.alreadyRegisteredTitles.length === 0 &&
    results.unsupportedNames.length === 0 &&
    results.externalOnlyEntries.length === 0 &&
    results.thumbnailFailedTitles.length === 0 &&
    results.duplicateCandidates.length === 0 &&
    results.failedEntries.length === 0
  );
}

const noticeCollator = nameCollator({ numeric: true }, 'ja');

/** A sorted copy for display, digits compared by value (a2 before a10); the stored list keeps its order. */
export function sortedNames(names: readonly string[]): string[] {
  return [...names].sort(noticeCollator.compare);
}

export function sortedEntries<Entry extends { name: string }>(entries: readonly Entry[]): Entry[] {
  return [...entries].sort((a, b) => noticeCollator.compare(a.name, b.name));
}

export function sortedDuplicates(candidates: readonly DuplicateCandidate[]): DuplicateCandidate[] {
  return [...candidates].sort((a, b) => noticeCollator.compare(a.existingTitle, b.existingTitle));
}

export function megabytesText(bytes: number): string {
  return `${(bytes / megabyte).toFixed(1)} MB`;
}

export function shortId(id: string): string {
  return `${id.slice(0, 8)}...`;
}

// What registrations report to the results notice: seven lists that outlive a run, and the rules by
// which a run replaces or extends them.

import { withoutExtension } from '../lib/path-names';
import type { DuplicateCandidate, Video } from '../lib/records';

export interface ExternalOnlyEntry {
  name: string;
  /** The core's codec id, or a label of its own ("HEVC (H.265)"); empty when unknown. */
  codec: string;
}

/** A file that a failed registration call left out, with the call's message. */
export interface FailedEntry {
  name: string;
  message: string;
}

export interface ImportResults {
  importedTitles: readonly string[];
  alreadyRegisteredTitles: readonly string[];
  unsupportedNames: readonly string[];
  externalOnlyEntries: readonly ExternalOnlyEntry[];
  thumbnailFailedTitles: readonly string[];
  duplicateCandidates: readonly DuplicateCandidate[];
  failedEntries: readonly FailedEntry[];
}

export const noImportResults: ImportResults = {
  importedTitles: [],
  alreadyRegisteredTitles: [],
  unsupportedNames: [],
  externalOnlyEntries: [],
  thumbnailFailedTitles: [],
  duplicateCandidates: [],
  failedEntries: [],
};

export function hasImportResults(results: ImportResults): boolean {
  return Object.values(results).some((list: readonly unknown[]) => list.length > 0);
}

/** Opening the settings from the notice leaves only the thumbnail failures to show. */
export function onlyThumbnailFailures(results: ImportResults): ImportResults {
  return { ...noImportResults, thumbnailFailedTitles: results.thumbnailFailedTitles };
}

/** The five lists of one run, in the order the core's registration answers them, and its failures. */
export interface RunLists {
  newIds: string[];
  alreadyRegistered: string[];
  unsupported: string[];
  hevcTitles: string[];
  thumbnailFailed: string[];
  failed: FailedEntry[];
}

export function emptyRunLists(): RunLists {
  return { newIds: [], alreadyRegistered: [], unsupported: [], hevcTitles: [], thumbnailFailed: [], failed: [] };
}

export function appendRunLists(run: RunLists, answer: readonly (readonly string[])[]): void {
  const [newIds = [], alreadyRegistered = [], unsupported = [], hevcTitles = [], thumbnailFailed = []] = answer;
  run.newIds.push(...newIds);
  run.alreadyRegistered.push(...alreadyRegistered);
  run.unsupported.push(...unsupported);
  run.hevcTitles.push(...hevcTitles);
  run.thumbnailFailed.push(...thumbnailFailed);
}

export interface ExternalOnlyCandidate {
  path: string;
  name: string;
  codec: string;
}

/**
 * Candidates the playback test refused, less those the library already held (the core names those by
 * title and the page by file name, so a name matches with or without its extension) and those whose
 * registration failed.
 */
export function externalOnlyToOffer(
  candidates: readonly ExternalOnlyCandidate[],
  alreadyRegistered: readonly string[],
  failed: readonly FailedEntry[] = [],
): ExternalOnlyEntry[] {
  const known = new Set<string>();
  for (const name of alreadyRegistered) {
    known.add(name);
    known.add(withoutExtension(name));
  }
  const failedNames = new Set(failed.map((entry) => entry.name));
  return candidates
    .filter((candidate) => !known.has(candidate.name) && !known.has(withoutExtension(candidate.name)))
    .filter((candidate) => !failedNames.has(candidate.name))
    .map(({ name, codec }) => ({ name, codec }));
}

/**
 * A run's lists join the notice: its already-registered and unsupported names replace the shown ones
 * when it has any, its external-only entries, thumbnail failures and failed files are added to them.
 */
export function publishRun(
  results: ImportResults,
  run: RunLists,
  givenUnsupported: readonly string[],
  externalCandidates: readonly ExternalOnlyCandidate[],
): ImportResults {
  const unsupported = [...givenUnsupported, ...run.unsupported];
  return {
    ...results,
    alreadyRegisteredTitles: run.alreadyRegistered.length > 0 ? run.alreadyRegistered : results.alreadyRegisteredTitles,
    unsupportedNames: unsupported.length > 0 ? unsupported : results.unsupportedNames,
    externalOnlyEntries: [
      ...results.externalOnlyEntries,
      ...run.hevcTitles.map((name) => ({ name, codec: 'HEVC (H.265)' })),
      ...externalOnlyToOffer(externalCandidates, run.alreadyRegistered, run.failed),
    ],
    thumbnailFailedTitles: [...results.thumbnailFailedTitles, ...run.thumbnailFailed],
    failedEntries: [...results.failedEntries, ...run.failed],
  };
}

/** Titles of the new playable records without a likely duplicate, in the library's order. */
export function importedTitlesOf(
  library: readonly Video[],
  playableIds: readonly string[],
  duplicateIds: ReadonlySet<string>,
): string[] {
  const wanted = new Set(playableIds.filter((id) => !duplicateIds.has(id)));
  return library.filter((video) => wanted.has(video.id)).map((video) => video.title);
}

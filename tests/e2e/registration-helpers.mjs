// Driving a registration in the real window and reading what it reports.
import { waitUntil, waitWithin } from './page-helpers.mjs';

/** A run probes, draws and registers each file one after another: slow on a busy machine. */
const runLimitMs = 90_000;

/** Presses a header button by its tooltip. */
export function clickHeaderButton(app, title) {
  return app.inPage((t) => document.querySelector(`button[title="${t}"]`).click(), title);
}

/** Waits until no run is in progress. */
export function waitForRunsToEnd(app) {
  return waitWithin(
    runLimitMs,
    app,
    'the run to end',
    () => !document.querySelector('[data-testid="progress-overlay"]'),
  );
}

/**
 * The results notice once the run has ended (it opens with the first list and grows until then):
 * its subtitle and, per section, the texts of its rows (or the whole section's text).
 */
export function readResultsNotice(app) {
  return waitWithin(runLimitMs, app, 'the run to end with its notice', () => {
    const notice = document.querySelector('[data-testid="import-results-notice"]');
    if (!notice || document.querySelector('[data-testid="progress-overlay"]')) return null;
    const sections = {};
    const texts = {};
    for (const section of notice.querySelectorAll('section')) {
      sections[section.dataset.section] = [
        ...section.querySelectorAll('li[title], [data-testid="external-only-entry"]'),
      ].map((row) => row.textContent);
      texts[section.dataset.section] = section.textContent;
    }
    return { subtitle: notice.querySelector('[data-testid="notice-subtitle"]').textContent, sections, texts };
  });
}

/** Presses a notice's "了解" and waits for it to close. */
export async function acknowledge(app, testId) {
  await app.inPage(
    (id) =>
      [...document.querySelectorAll(`[data-testid="${id}"] button`)].find((b) => b.textContent === '了解').click(),
    testId,
  );
  await waitUntil(app, `${testId} to close`, (id) => !document.querySelector(`[data-testid="${id}"]`), testId);
}

/** The library's records by title. */
export async function libraryByTitle(app) {
  const videos = await app.invoke('get_videos');
  return Object.fromEntries(videos.map((video) => [video.title, video]));
}

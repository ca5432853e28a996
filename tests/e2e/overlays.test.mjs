// What lies above what when several overlays are open at once, and how their backdrops look, in the
// real window.
import assert from 'node:assert/strict';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';
import { startApp } from './harness.mjs';
import { makeH264Clip, makeWmv2Clip } from './media-fixtures.mjs';
import { clickText, waitUntil } from './page-helpers.mjs';
import { acknowledge, clickHeaderButton, readResultsNotice } from './registration-helpers.mjs';

/** In the page: whether the middle of the element found by `selector` is the element or inside it. */
function onTop(selector) {
  const element = document.querySelector(selector);
  if (!element) return null;
  const box = element.getBoundingClientRect();
  return element.contains(document.elementFromPoint(box.left + box.width / 2, box.top + box.height / 2));
}

describe('overlays over the settings dialog', () => {
  let app;
  let media;
  before(async () => {
    app = await startApp();
    media = join(app.dataHome, 'media');
    makeH264Clip(join(media, 'clip.mp4'));
    makeWmv2Clip(join(media, 'old codec.wmv'));
  });
  after(() => app?.close());

  const openSettings = async () => {
    await app.inPage(() => document.querySelector('button[title="Settings"]').click());
    await waitUntil(app, 'the settings dialog', () =>
      Boolean(document.querySelector('[role="dialog"][aria-label="設定"]')),
    );
  };

  it('show a registration started meanwhile, its progress and its notice above the settings', async () => {
    await openSettings();
    // Each time the progress panel is drawn, whether it can be seen and how it blurs what lies under it.
    await app.inPage(() => {
      window.panelSeen = [];
      new MutationObserver(() => {
        const panel = document.querySelector('[data-testid="progress-overlay"]');
        // The notice opens with the run's first list, and then rightly lies above the panel.
        if (!panel || document.querySelector('[data-testid="import-results-notice"]')) return;
        const box = panel.getBoundingClientRect();
        const onTop = panel.contains(document.elementFromPoint(box.left + box.width / 2, box.top + box.height / 2));
        window.panelSeen.push({ onTop, blur: getComputedStyle(panel).backdropFilter });
      }).observe(document.body, { subtree: true, childList: true, characterData: true });
    });
    await app.queueDialogAnswers([['clip.mp4', 'old codec.wmv'].map((name) => join(media, name))]);
    await clickHeaderButton(app, 'ファイルを参照して登録');
    await readResultsNotice(app);

    const seen = await app.inPage(() => window.panelSeen);
    assert.ok(seen.length > 0);
    assert.deepEqual(new Set(seen.map(({ onTop, blur }) => `${onTop} ${blur}`)), new Set(['true blur(12px)']));
    const notice = {
      onTop: await app.inPage(onTop, '[data-testid="import-results-notice"]'),
      blur: await app.inPage(
        () =>
          getComputedStyle(document.querySelector('[data-testid="import-results-notice"]').parentElement)
            .backdropFilter,
      ),
    };
    assert.deepEqual(notice, { onTop: true, blur: 'blur(4px)' });
    await acknowledge(app, 'import-results-notice');
  });

  it('open About above the settings, which stay open below it', async () => {
    await clickText(app, 'About / オープンソースライセンス', 'button span');
    assert.equal(await waitUntil(app, 'About', onTop, '[role="dialog"][aria-label="About"]'), true);
    await app.inPage(() => document.querySelector('[role="dialog"][aria-label="About"]').parentElement.click());
    await waitUntil(app, 'About to close', () => !document.querySelector('[role="dialog"][aria-label="About"]'));
    assert.equal(await app.inPage(onTop, '[role="dialog"][aria-label="設定"]'), true);
  });
});

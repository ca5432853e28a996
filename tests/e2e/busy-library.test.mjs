// The window while a registration batch holds the library: it keeps drawing while the page's reads
// wait for the batch, and their answers come only once the batch has let the library go. How long the
// window goes without a frame meanwhile is a figure of bench/busy-library.
import assert from 'node:assert/strict';
import { existsSync, mkdirSync, rmSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';
import { after, before, test } from 'node:test';
import { freshDataHome, STATE_DEADLINE_MS, startApp, waitForState } from './harness.mjs';
import { seedLibrary } from './library-seed.mjs';
import { makeH264Clip } from './media-fixtures.mjs';
import { clickText, reloadWith, waitUntil } from './page-helpers.mjs';
import { openItem } from './player-helpers.mjs';
import { clickHeaderButton, waitForRunsToEnd } from './registration-helpers.mjs';

let app;
let media;
let tools;

/**
 * Stand-ins for ffprobe and ffmpeg: "-version" answers at once; any other run marks the batch as
 * running, then waits for the test's "go" and fails, so the batch holds the library until the test
 * lets it go. A run gives up after ten minutes, should the test never come to it.
 */
function makeHeldTools(folder) {
  mkdirSync(folder, { recursive: true });
  const script = `#!/bin/sh
if [ "$1" = "-version" ]; then echo "ffmpeg version stand-in"; exit 0; fi
touch '${folder}/running'
tries=0
while [ ! -e '${folder}/go' ] && [ $tries -lt 6000 ]; do sleep 0.1; tries=$((tries + 1)); done
exit 1
`;
  for (const tool of ['ffprobe', 'ffmpeg']) writeFileSync(join(folder, tool), script, { mode: 0o755 });
}

before(async () => {
  const dataHome = freshDataHome();
  media = join(dataHome, 'media');
  tools = join(dataHome, 'tools');
  makeHeldTools(tools);
  const seeded = makeH264Clip(join(media, 'seeded.mp4'), 2);
  seedLibrary(dataHome, {
    tags: [{ id: 't-clip', name: 'Clip', category: 'kind' }],
    videos: [{ id: 'seeded', title: 'seeded', duration: 2, path: seeded, tags: ['t-clip'] }],
  });
  app = await startApp({ dataHome });
  await reloadWith(app, { rkp_ffmpegPath: join(tools, 'ffmpeg'), rkp_useQuadThumbnail: 'false' });
});
after(async () => {
  await app?.close();
});

/** Starts registering `names` (made as clips) and waits until the batch holds the library. */
async function holdLibraryWithBatch(names) {
  for (const mark of ['running', 'go']) rmSync(join(tools, mark), { force: true });
  // Each load of the page checks the tool path anew, and registers without ffmpeg until it has.
  await waitUntil(app, 'ffmpeg validated', () => sessionStorage.getItem('rkp_ffmpegValid') === '1');
  await app.queueDialogAnswers([names.map((name) => makeH264Clip(join(media, name), 1))]);
  await clickHeaderButton(app, 'ファイルを参照して登録');
  await waitForState('the batch to start', () => existsSync(join(tools, 'running')));
}

test('opening an item while a batch holds the library keeps the window drawing; the answer follows the batch', async () => {
  await holdLibraryWithBatch(['one.mp4', 'two.mp4']);

  // The batch holds the library until the test writes "go": whatever the window does now, it does
  // beside the batch. Frames are presented by the window's thread: had the position's read waited for
  // the library there, neither the player nor a frame would come until the batch ended.
  const besideTheBatch = (async () => {
    await openItem(app, 'seeded');
    await waitUntil(
      app,
      'the item to ask for its position',
      () => window.reelkeepTest.sentAt('get_video_position') !== undefined,
    );
    return app.inPage(
      () =>
        new Promise((done) => {
          const marker = document.createElement('div');
          marker.style.cssText = 'position:fixed;top:0;left:0;width:8px;height:8px;background:red';
          document.body.append(marker);
          requestAnimationFrame(() =>
            requestAnimationFrame(() => {
              marker.remove();
              done({ drawn: true, answered: window.reelkeepTest.answeredAt('get_video_position') !== undefined });
            }),
          );
        }),
    );
  })();
  const deadline = sleep(STATE_DEADLINE_MS, { drawn: false }, { ref: false });
  const whileHeld = await Promise.race([besideTheBatch.catch((error) => ({ error: error.message })), deadline]);
  writeFileSync(join(tools, 'go'), '');
  assert.deepEqual(
    whileHeld,
    { drawn: true, answered: false },
    'the window opened the item and drew while the batch held the library; the position waited',
  );

  await waitForRunsToEnd(app);
  await waitUntil(
    app,
    'the position answered once the batch let go',
    () => window.reelkeepTest.answeredAt('get_video_position') !== undefined,
  );
});

test('an item awaited by going back while the library loads does not open once the user has chosen Categories', async () => {
  await reloadWith(app, {});
  // What opening the item and then going on from it leaves: an entry naming it below the current one.
  await app.inPage(() => {
    history.pushState({ view: 'videos', videoId: 'seeded' }, '', '#video-seeded');
    history.pushState({ view: 'videos' }, '', '/');
  });
  await holdLibraryWithBatch(['three.mp4']);
  // Loaded anew, the page waits for the library until the batch lets it go.
  await reloadWith(app, {});
  await app.inPage(() => history.back());
  await waitUntil(app, 'the entry naming the item', () => location.hash === '#video-seeded');
  await clickText(app, 'Categories', 'aside button');
  assert.equal(
    await app.inPage(() => window.reelkeepTest.answeredAt('get_videos') ?? null),
    null,
    'the library is still loading',
  );

  writeFileSync(join(tools, 'go'), '');
  // The tile's count comes with the library.
  await waitUntil(app, 'the library in the Categories view', () =>
    document.querySelector('[data-tag-drop="t-clip"]')?.textContent.includes('1 videos'),
  );
  const shown = await app.inPage(async () => {
    for (let frame = 0; frame < 2; frame++) await new Promise((done) => requestAnimationFrame(done));
    return {
      player: document.querySelector('[data-testid="video-player"]') !== null,
      entry: history.state,
      hash: location.hash,
    };
  });
  assert.deepEqual(shown, { player: false, entry: { view: 'categories' }, hash: '' });
  await waitForRunsToEnd(app);
});

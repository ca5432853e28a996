// The window while "Add" registers seven full-HD clips with ffmpeg (four-frame thumbnails), the batch
// holding the library throughout: meanwhile the user opens items, goes back and types in the search
// box; opening an item reads the library. Figures: how long the batch was watched, the longest time
// the window drew no frame meanwhile and the 99th percentile of the frame times.
import { execFileSync } from 'node:child_process';
import { copyFileSync } from 'node:fs';
import { join } from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';
import { freshDataHome, startApp } from '../tests/e2e/harness.mjs';
import { pageNow, watchFrames } from '../tests/e2e/frame-gaps.mjs';
import { seedLibrary } from '../tests/e2e/library-seed.mjs';
import { makeFullHdClip, makeH264Clip } from '../tests/e2e/media-fixtures.mjs';
import { reloadWith, waitUntil } from '../tests/e2e/page-helpers.mjs';
import { backToLibrary, openItem } from '../tests/e2e/player-helpers.mjs';
import { clickHeaderButton } from '../tests/e2e/registration-helpers.mjs';

const ffmpeg = execFileSync('sh', ['-c', 'command -v ffmpeg'], { encoding: 'utf8' }).trim();
const dataHome = freshDataHome();
const media = join(dataHome, 'media');
const items = Array.from({ length: 12 }, (_, at) => `item${String(at).padStart(2, '0')}`);
const played = makeH264Clip(join(media, 'played.mp4'), 5);
for (const id of items) copyFileSync(played, join(media, `${id}.mp4`));
seedLibrary(dataHome, { videos: items.map((id) => ({ id, title: id, duration: 5, path: join(media, `${id}.mp4`) })) });
// Of different lengths, so that none is taken for a duplicate of another.
const clips = Array.from({ length: 7 }, (_, at) => makeFullHdClip(join(media, `clip${at}.mp4`), 10 + at));

// WebDriver's keys: Control held for "a" (all), released, then Backspace.
const clearField = '\uE009a\uE000\uE003';
const batchRunning = () => Boolean(document.querySelector('[data-testid="progress-count"]'));

let opened = 0;

/** Opens items, goes back and types in the search box until `running` ends; gives the page's clock then. */
async function browseWhile(app, running) {
  const search = () => app.driver.findElement({ css: 'input[placeholder="Search videos..."]' });
  for (let round = 0; await app.inPage(running); round++) {
    try {
      await openItem(app, items[round % items.length]);
      opened++;
      await sleep(500);
      await backToLibrary(app);
      await (await search()).sendKeys('item1');
      await sleep(300);
      await (await search()).sendKeys(clearField);
    } catch (error) {
      // The batch's results notice covers the window once it ends.
      if (await app.inPage(running)) throw error;
    }
  }
  return pageNow(app);
}

const app = await startApp({ dataHome });
try {
  await reloadWith(app, { rkp_ffmpegPath: ffmpeg, rkp_useQuadThumbnail: 'true' });
  await waitUntil(app, 'ffmpeg validated', () => sessionStorage.getItem('rkp_ffmpegValid') === '1');
  await app.queueDialogAnswers([clips]);
  await clickHeaderButton(app, 'ファイルを参照して登録');
  // The progress count comes with the batch's first event, once it holds the library.
  await waitUntil(app, 'the batch to start', batchRunning);
  const started = await watchFrames(app);
  const ended = await browseWhile(app, batchRunning);
  const frames = await app.inPage(
    (from, to) => {
      const stamps = window.frameStamps.filter((stamp) => stamp > from && stamp < to);
      const edges = [from, ...stamps, to];
      return edges.slice(1).map((stamp, at) => stamp - edges[at]).sort((a, b) => a - b);
    },
    started,
    ended,
  );
  const longest = frames[frames.length - 1];
  const p99 = frames[Math.floor(frames.length * 0.99)];
  console.log('window while a registration batch holds the library (7 full-HD clips, ffmpeg, four frames):');
  console.log(`  batch measured for ${((ended - started) / 1000).toFixed(1)} s, ${frames.length} frames`);
  console.log(`  longest time without a frame: ${Math.round(longest)} ms; 99th percentile frame time ${p99.toFixed(1)} ms`);
  console.log(`  items opened meanwhile: ${opened}; their positions answered once the batch let the library go`);
} finally {
  await app.close();
}

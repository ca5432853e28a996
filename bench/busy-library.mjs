// The window while "Add" registers seven full-HD clips with ffmpeg (four-frame thumbnails), the batch
// holding the library throughout: meanwhile the user opens items, goes back and types in the search
// box; opening an item reads the library. Figures: how long the batch was watched, the longest time
// the window drew no frame meanwhile (also for each stage of the batch), the 99th percentile of the
// frame times, and the processor time the window's own processes (the app, its page and network
// processes; not the tools) took meanwhile.
import { execFileSync } from 'node:child_process';
import { copyFileSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';
import { freshDataHome, startApp } from '../tests/e2e/harness.mjs';
import { longestFrameGap, pageNow, watchFrames } from './frame-gaps.mjs';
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
// The batch's results notice comes up over the window while the progress count may still show.
const batchRunning = () =>
  Boolean(document.querySelector('[data-testid="progress-count"]')) && !document.querySelector('[role="alertdialog"]');

let opened = 0;

/** The app's process and the web view's processes it started; not the tools it runs. */
function windowProcesses(app) {
  return app.appProcesses().filter((pid) => {
    try {
      return /^(reelkeep|WebKitWebProces|WebKitNetworkPr)$/.test(readFileSync(`/proc/${pid}/comm`, 'utf8').trim());
    } catch {
      return false; // gone meanwhile
    }
  });
}

/** Seconds of processor time the processes have taken so far (their own threads, not their children). */
function processorSeconds(processes) {
  let ticks = 0;
  for (const pid of processes) {
    const stat = readFileSync(`/proc/${pid}/stat`, 'utf8');
    const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
    ticks += Number(fields[11]) + Number(fields[12]);
  }
  return ticks / 100;
}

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
  const processes = windowProcesses(app);
  const cpuBefore = processorSeconds(processes);
  const started = await watchFrames(app);
  const ended = await browseWhile(app, batchRunning);
  const cpuUsed = processorSeconds(processes) - cpuBefore;
  const frames = await app.inPage(
    (from, to) => {
      const stamps = window.frameStamps.filter((stamp) => stamp > from && stamp < to);
      const edges = [from, ...stamps, to];
      return edges
        .slice(1)
        .map((stamp, at) => stamp - edges[at])
        .sort((a, b) => a - b);
    },
    started,
    ended,
  );
  // The stages: the web view tests playback, the core registers, the page queries and reloads.
  const [sent, answered] = await app.inPage(() =>
    ['sentAt', 'answeredAt'].map((when) => window.reelkeepTest[when]('add_video_files')),
  );
  const stages = [
    ['playback test in the web view', started, sent],
    ['registration by the core', sent, answered],
    ['duplicate queries and reload', answered, ended],
  ];
  const longest = frames[frames.length - 1];
  const p99 = frames[Math.floor(frames.length * 0.99)];
  console.log('window while a registration batch holds the library (7 full-HD clips, ffmpeg, four frames):');
  console.log(`  batch measured for ${((ended - started) / 1000).toFixed(1)} s, ${frames.length} frames`);
  console.log(
    `  longest time without a frame: ${Math.round(longest)} ms (goal: under 1000 ms: nothing waits for the library on ` +
      `the window's thread); 99th percentile frame time ${p99.toFixed(1)} ms`,
  );
  for (const [stage, from, to] of stages) {
    const seconds = ((to - from) / 1000).toFixed(1);
    console.log(`    ${stage}: ${seconds} s, longest time without a frame ${await longestFrameGap(app, from, to)} ms`);
  }
  console.log(`  processor time of the window's processes meanwhile: ${cpuUsed.toFixed(1)} s`);
  console.log(`  items opened meanwhile: ${opened}; their positions answered once the batch let the library go`);
} finally {
  await app.close();
}

// The Videos view on a 100,000-item library, each figure beside its goal:
//   - time from the app's start to its first cards (the WebDriver harness's own start before the app's
//     is printed beside it: a user's launch does not go through it);
//   - after a reload in the same process: the time from the reload to the first cards, from the library
//     answer's arrival to the first cards, and the longest stretch the page's main thread was busy
//     while the library loaded (no input is handled meanwhile);
//   - the web process's memory after the load and a scroll through the whole grid;
//   - frame times while the grid scrolls with every file present and with every file missing
//     (measured alternately, so both see the same machine load), and while the list scrolls;
//   - the most item elements in the document while the grid scrolls.
import { execFileSync } from 'node:child_process';
import { readFileSync, renameSync } from 'node:fs';
import { loadavg } from 'node:os';
import { join } from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';
import { freshDataHome, startApp } from '../tests/e2e/harness.mjs';
import { makeManyFiles, seedManyItems } from '../tests/e2e/library-seed.mjs';
import { reloadWith } from '../tests/e2e/page-helpers.mjs';

const count = 100_000;
const rounds = Number(process.env.GRID_BENCH_ROUNDS ?? 2);
const dataHome = freshDataHome();
const media = join(dataHome, 'media');
const gone = join(dataHome, 'media-gone');
const thumbnail = join(dataHome, 'thumb.png');
execFileSync('ffmpeg', ['-v', 'error', '-f', 'lavfi', '-i', 'testsrc=s=320x180', '-frames:v', '1', '-y', thumbnail]);
seedManyItems(dataHome, count, { folder: media, thumbnail });
makeManyFiles(count, media);

const goals = { launch: 2000, reload: 1500, block: 100, memoryMb: 500 };
const withGoal = (value, goal, unit = 'ms') => `${value} ${unit} (goal: under ${goal} ${unit})`;

/** When the app's own process started, in ms since the epoch (the kernel keeps it to 10 ms). */
function appStartedAt(app) {
  const bootedAt = Date.now() - Number(readFileSync('/proc/uptime', 'utf8').split(' ')[0]) * 1000;
  const pid = app.appPid();
  if (pid === undefined) throw new Error('the app process was not found');
  const stat = readFileSync(`/proc/${pid}/stat`, 'utf8');
  const ticks = Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[19]);
  return bootedAt + ticks * 10;
}

/** Resident memory of the app's web process in MB (the largest, should there be more than one). */
function webProcessMemoryMb(app) {
  let most = 0;
  for (const pid of app.appProcesses()) {
    try {
      if (!readFileSync(`/proc/${pid}/comm`, 'utf8').startsWith('WebKitWebProces')) continue;
      const rss = /VmRSS:\s+(\d+) kB/.exec(readFileSync(`/proc/${pid}/status`, 'utf8'));
      if (rss) most = Math.max(most, Number(rss[1]) / 1024);
    } catch {
      // gone meanwhile
    }
  }
  return Math.round(most);
}

const cardsShown = () => document.querySelectorAll('[data-grid-item]').length > 0;

/** Polls `body` in the page until it gives a truthy value, and gives that value. */
async function pollPage(app, body) {
  // Generous: the answer for this many items takes seconds to cross the bridge on a busy machine.
  for (let tries = 0; tries < 3000; tries++) {
    try {
      const value = await app.inPage(body);
      if (value) return value;
    } catch {
      // between two loads of the page
    }
    await sleep(20);
  }
  throw new Error('the page did not show its items');
}

const waitForCards = (app, shown = cardsShown) => pollPage(app, shown);

/**
 * Reloads the page and watches its main thread from before the library answer arrives: a timer that
 * should fire every 5 ms records each longer gap. Gives the reload-to-cards and answer-to-cards times
 * and the longest stretch of the main thread's work from the watch's start until the cards settled.
 */
async function measureLoad(app) {
  // Wall-clock stamps from the page's own clock, so that both pages of the reload share it.
  const reloadAt = await app.inPage(() => {
    window.reelkeepBeforeReload = true;
    setTimeout(() => location.reload(), 0);
    return performance.timeOrigin + performance.now();
  });
  let watch = null;
  while (!watch) {
    try {
      watch = await app.inPage(() => {
        if (window.reelkeepBeforeReload || !window.reelkeepTest) return null;
        const gaps = [];
        let last = performance.now();
        window.benchGaps = gaps;
        setInterval(() => {
          const now = performance.now();
          if (now - last > 20) gaps.push({ start: last, end: now });
          last = now;
        }, 5);
        return { answered: window.reelkeepTest.answeredAt('get_videos') ?? null };
      });
    } catch {
      // the old page is going away
    }
    if (!watch) await sleep(5);
  }
  if (watch.answered !== null) throw new Error('the library answer arrived before the watch began; run again');
  const cardsAt = await pollPage(app, () => (document.querySelector('[data-grid-item]') ? performance.now() : null));
  await sleep(3000);
  return app.inPage(
    (cardsAt, reloadAt) => {
      const answered = window.reelkeepTest.answeredAt('get_videos');
      let longest = 0;
      for (const gap of window.benchGaps) longest = Math.max(longest, gap.end - gap.start);
      return {
        reloadToCards: Math.round(performance.timeOrigin + cardsAt - reloadAt),
        reloadToSent: Math.round(performance.timeOrigin + window.reelkeepTest.sentAt?.('get_videos') - reloadAt),
        sentToAnswer: Math.round(answered - window.reelkeepTest.sentAt?.('get_videos')),
        answerToCards: Math.round(cardsAt - answered),
        longestBlock: Math.round(longest),
      };
    },
    cardsAt,
    reloadAt,
  );
}

/** Scrolls the Videos view a fixed step per frame from a third of the way down; frame times in ms. */
function scrollFrames(app) {
  return app.inPage(async () => {
    const scroller = document.querySelector('[data-testid="videos-scroll"]');
    const frame = () => new Promise((done) => requestAnimationFrame(done));
    scroller.scrollTop = scroller.scrollHeight / 3;
    for (let i = 0; i < 10; i++) await frame();
    const stamps = [];
    for (let i = 0; i <= 150; i++) {
      stamps.push(await frame());
      scroller.scrollTop += 60;
    }
    const times = stamps
      .slice(1)
      .map((stamp, at) => stamp - stamps[at])
      .sort((a, b) => a - b);
    const mean = times.reduce((sum, time) => sum + time, 0) / times.length;
    return { mean, p90: times[Math.floor(times.length * 0.9)] };
  });
}

const missingShown = () =>
  document.querySelectorAll('[data-grid-item]').length > 0 &&
  [...document.querySelectorAll('[data-grid-item]')].every((card) => card.textContent.includes('リンク切れ'));

async function gridFrames(app, missing) {
  if (missing) renameSync(media, gone);
  try {
    await reloadWith(app, {});
    await waitForCards(app, missing ? missingShown : cardsShown);
    // The missing-file answer settles after the cards; give it and the thumbnails a moment.
    await sleep(2000);
    return await scrollFrames(app);
  } finally {
    if (missing) renameSync(gone, media);
  }
}

const format = ({ mean, p90 }) => `mean ${mean.toFixed(1)} ms, 90th percentile ${p90.toFixed(1)} ms`;
const average = (runs) => ({
  mean: runs.reduce((sum, run) => sum + run.mean, 0) / runs.length,
  p90: runs.reduce((sum, run) => sum + run.p90, 0) / runs.length,
});

/** Frame times while the grid and the list scroll, and the most item elements seen. */
async function scrollFigures(app, most) {
  const present = [];
  const missing = [];
  for (let round = 0; round < rounds; round++) {
    present.push(await gridFrames(app, false));
    missing.push(await gridFrames(app, true));
  }
  await reloadWith(app, { rkp_thumbnailSize: 'detail' });
  await waitForCards(app, () => document.querySelectorAll('[data-list-item]').length > 0);
  await sleep(2000);
  const list = [];
  for (let round = 0; round < rounds; round++) list.push(await scrollFrames(app));
  await reloadWith(app, { rkp_thumbnailSize: 'medium' });

  const presentFrames = average(present);
  const missingFrames = average(missing);
  console.log(`  grid scrolling, files present: ${format(presentFrames)}`);
  console.log(
    `  grid scrolling, files missing: ${format(missingFrames)} ` +
      `(${(missingFrames.mean / presentFrames.mean).toFixed(2)}x the mean with files present)`,
  );
  console.log(`  list scrolling, files present: ${format(average(list))}`);
  console.log(`  most item elements while scrolling: ${most}`);
}

const loadAtStart = loadavg()[0];
const launched = Date.now();
const app = await startApp({ dataHome });
try {
  await waitForCards(app);
  const cardsAt = Date.now();
  const startedAt = appStartedAt(app);
  const launchToCards = Math.round(cardsAt - startedAt);
  const harnessStart = Math.round(startedAt - launched);
  const most = await app.inPage(async () => {
    const scroller = document.querySelector('[data-testid="videos-scroll"]');
    let most = 0;
    for (let step = 0; step <= 10; step++) {
      scroller.scrollTop = (step / 10) * scroller.scrollHeight;
      await new Promise((done) => setTimeout(done, 50));
      most = Math.max(most, document.querySelectorAll('[id^="video-container-"]').length);
    }
    return most;
  });
  const memoryMb = webProcessMemoryMb(app);

  const loads = [];
  for (let round = 0; round < rounds; round++) loads.push(await measureLoad(app));
  console.log(
    `grid, ${count} items (load average ${loadAtStart.toFixed(1)} at the start, ` +
      `${loadavg()[0].toFixed(1)} after the loads):`,
  );
  console.log(
    `  launch to first cards: ${withGoal(launchToCards, goals.launch)} from the app's start ` +
      `(the harness took ${harnessStart} ms to start it)`,
  );
  for (const [at, load] of loads.entries()) {
    console.log(
      `  reload ${at + 1}: reload to first cards ${withGoal(load.reloadToCards, goals.reload)}; ` +
        `longest main-thread block while loading ${withGoal(load.longestBlock, goals.block)}; ` +
        `stages: reload to the library call ${load.reloadToSent} ms, call to answer ${load.sentToAnswer} ms, ` +
        `answer to first cards ${load.answerToCards} ms`,
    );
  }
  console.log(
    `  web process memory after the load and a scroll through the grid: ${withGoal(memoryMb, goals.memoryMb, 'MB')}`,
  );
  // GRID_BENCH_LOAD_ONLY=1: the load figures alone, for quick comparisons.
  if (process.env.GRID_BENCH_LOAD_ONLY !== '1') await scrollFigures(app, most);
} finally {
  await app.close();
}

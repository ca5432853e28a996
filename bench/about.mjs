// The About view with its megabytes of open-source notices:
//   - time from the click on its button to the first frame that shows the view with its notices, at
//     the first opening of a run (the notices are fetched then) and at later ones;
//   - frame times while the notices scroll.
import { startApp } from '../tests/e2e/harness.mjs';
import { waitUntil } from '../tests/e2e/page-helpers.mjs';

const rounds = Number(process.env.ABOUT_BENCH_ROUNDS ?? 3);

/**
 * Clicks the About button; gives the times until a frame has been drawn with the view on screen and
 * until one has been drawn with its notices in it.
 */
function openAbout(app) {
  return app.inPage(async () => {
    const button = [...document.querySelectorAll('button')].find((b) =>
      b.textContent.includes('About / オープンソースライセンス'),
    );
    const frame = () => new Promise((done) => requestAnimationFrame(done));
    const start = performance.now();
    button.click();
    let view;
    for (;;) {
      await frame();
      view ??= document.querySelector('[role="dialog"][aria-label="About"]') ? performance.now() - start : undefined;
      const text = document.querySelector('[data-testid="licenses-text"]');
      if (text && text.textContent.length > 0) break;
    }
    // The frame after: the one in which the laid-out notices are painted.
    await frame();
    return { view, notices: performance.now() - start };
  });
}

function closeAbout(app) {
  return app.inPage(() => document.querySelector('[role="dialog"][aria-label="About"]').parentElement.click());
}

/** Scrolls the notices a fixed step per frame from the top; frame times in ms. */
function scrollFrames(app) {
  return app.inPage(async () => {
    const scroller = document.querySelector('[data-testid="licenses-text"]').parentElement;
    const frame = () => new Promise((done) => requestAnimationFrame(done));
    scroller.scrollTop = 0;
    for (let i = 0; i < 10; i++) await frame();
    const stamps = [];
    for (let i = 0; i <= 200; i++) {
      stamps.push(await frame());
      scroller.scrollTop += 80;
    }
    const times = stamps
      .slice(1)
      .map((stamp, at) => stamp - stamps[at])
      .sort((a, b) => a - b);
    const mean = times.reduce((sum, time) => sum + time, 0) / times.length;
    return { mean, p90: times[Math.floor(times.length * 0.9)] };
  });
}

const app = await startApp();
try {
  await app.inPage(() => document.querySelector('button[title="Settings"]').click());
  await waitUntil(app, 'the settings dialog', () =>
    Boolean(document.querySelector('[role="dialog"][aria-label="設定"]')),
  );
  const opens = [];
  let frames;
  for (let round = 0; round < rounds; round++) {
    opens.push(await openAbout(app));
    if (round === 0) frames = await scrollFrames(app);
    await closeAbout(app);
    await waitUntil(app, 'About to close', () => !document.querySelector('[role="dialog"][aria-label="About"]'));
  }
  const ms = (value) => `${Math.round(value)} ms`;
  const list = (key) =>
    opens
      .slice(1)
      .map((open) => ms(open[key]))
      .join(', ');
  console.log(`About, click to view on screen: first opening ${ms(opens[0].view)}, later openings ${list('view')}`);
  console.log(
    `About, click to notices on screen: first opening ${ms(opens[0].notices)}, later openings ${list('notices')}`,
  );
  console.log(
    `About, notices scrolling: mean frame ${frames.mean.toFixed(1)} ms, 90th percentile ${frames.p90.toFixed(1)} ms`,
  );
} finally {
  await app.close();
}

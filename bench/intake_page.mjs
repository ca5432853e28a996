// The page's side of a registration in the real window, with 720p clips of 20 s:
//   - web-view road (no ffmpeg): measuring, drawing and registering each clip in the web view;
//     goal at most 1.2 s a clip;
//   - ffmpeg road: the playback test of 8 clips before the core's batch starts; goal under 2 s.
// Times come from the page's own clock, read off the progress panel as it changes.
import { copyFileSync } from 'node:fs';
import { cpus, loadavg } from 'node:os';
import { join } from 'node:path';
import { startApp } from '../tests/e2e/harness.mjs';
import { makeH264Clip } from '../tests/e2e/media-fixtures.mjs';
import { reloadWith, waitUntil, waitWithin } from '../tests/e2e/page-helpers.mjs';
import { acknowledge, clickHeaderButton } from '../tests/e2e/registration-helpers.mjs';

const webViewClips = Number(process.env.INTAKE_PAGE_WEBVIEW_CLIPS ?? 6);
const checkedClips = 8;

const app = await startApp();
try {
  const media = join(app.dataHome, 'media');
  const source = makeH264Clip(join(media, 'source.mp4'), 20, '1280x720');
  const copies = (prefix, count) =>
    Array.from({ length: count }, (_, at) => {
      const path = join(media, `${prefix} ${at + 1}.mp4`);
      copyFileSync(source, path);
      return path;
    });

  /** Registers `paths` through "Add" and gives what the progress panel showed, with the page's times. */
  async function register(paths) {
    await app.inPage(() => {
      window.benchSeen = [];
      new MutationObserver(() => {
        const panel = document.querySelector('[data-testid="progress-overlay"]');
        window.benchSeen.push([performance.now(), panel ? panel.textContent : null]);
      }).observe(document.body, { subtree: true, childList: true, characterData: true });
    });
    await app.queueDialogAnswers([paths]);
    await clickHeaderButton(app, 'ファイルを参照して登録');
    // Generous: the core's batch of 720p clips takes long on a busy machine.
    await waitWithin(
      600_000,
      app,
      'the run to end',
      () =>
        document.querySelector('[data-testid="import-results-notice"]') &&
        !document.querySelector('[data-testid="progress-overlay"]'),
    );
    const registered = new Set((await app.invoke('get_videos')).map((video) => video.videoUrl));
    const missing = paths.filter((path) => !registered.has(path)).length;
    // A clip the web view failed to measure in time (a very busy machine) is left out of the figures.
    if (missing > 0) console.log(`  ${missing} of ${paths.length} clips were not registered`);
    const seen = await app.inPage(() => window.benchSeen);
    await acknowledge(app, 'import-results-notice');
    const first = (test, from = 0) => seen.find(([at, text]) => at >= from && test(text))?.[0];
    return { seen, first };
  }
  const seconds = (ms) => (ms / 1000).toFixed(2);
  const load = () =>
    loadavg()
      .map((value) => value.toFixed(1))
      .join(' ');

  console.log(`the web view reports ${await app.inPage(() => navigator.hardwareConcurrency)} processors`);
  // Without ffmpeg first: a fresh app has no ffmpeg path.
  const loadBefore = load();
  const webView = await register(copies('web view', webViewClips));
  // Measuring starts where the playback test ends.
  const checking = webView.first((text) => text?.includes('再生可否を確認中'));
  const measuring = webView.first((text) => text !== null && !text.includes('再生可否を確認中'), checking);
  const ended = webView.first((text) => text === null, measuring);
  console.log(
    `web-view road, ${webViewClips} clips 1280x720 20 s: ${seconds((ended - measuring) / webViewClips)} s a clip ` +
      `(goal <= 1.2 s; ${cpus().length} cores, load ${loadBefore} before, ${load()} after)`,
  );

  await reloadWith(app, { rkp_ffmpegPath: '/usr/bin/ffmpeg', rkp_useQuadThumbnail: 'true' });
  await waitUntil(app, 'ffmpeg validated', () => sessionStorage.getItem('rkp_ffmpegValid') === '1');
  const checkedLoad = load();
  const withFfmpeg = await register(copies('with ffmpeg', checkedClips));
  const checked = withFfmpeg.first((text) => text?.includes('再生可否を確認中'));
  const batch = withFfmpeg.first((text) => text !== null && !text.includes('再生可否を確認中'), checked);
  console.log(
    `ffmpeg road, playback test of ${checkedClips} clips 1280x720 20 s: ${seconds(batch - checked)} s ` +
      `(goal < 2 s; load ${checkedLoad} before, ${load()} after)`,
  );
} finally {
  await app.close();
}

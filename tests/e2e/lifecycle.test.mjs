// Starting, stopping and starting again.
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { existsSync, mkdirSync, readdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { describe, it, test } from 'node:test';
import { appBinary, appEnvironment, freshDataHome, startApp, STATE_DEADLINE_MS, waitForState } from './harness.mjs';

// The page stores a setting or a bookmark and the window closes straight after, as a user closes it.
// The web view writes browser storage to disk a moment after the write, and also as it ends.
describe('a value written to localStorage just before the window closes is there at the next start', () => {
  const endings = [
    ['the window closes', (app) => app.close()],
    [
      'the app gets SIGTERM as the window closes (as at log-out)',
      async (app) => {
        const pid = app.appPid();
        const closing = app.driver.close();
        process.kill(pid, 'SIGTERM');
        await closing.catch(() => {}); // the session may end with the app
        await app.close();
      },
    ],
  ];
  for (const [ending, close] of endings) {
    it(ending, async () => {
      const dataHome = freshDataHome();
      const first = await startApp({ dataHome });
      await first.driver.executeScript("localStorage.setItem('rkp_e2eProbe', 'kept across runs')");
      await close(first);

      const second = await startApp({ dataHome });
      try {
        assert.equal(
          await second.driver.executeScript("return localStorage.getItem('rkp_e2eProbe')"),
          'kept across runs',
        );
      } finally {
        await second.close();
      }
    });
  }
});

test('a data folder that cannot be created ends the app with status 101 and a message', async () => {
  const dataHome = freshDataHome();
  writeFileSync(join(dataHome, 'com.reelkeep.app'), 'a file where the data folder should be');
  const child = spawn(appBinary, [], { env: await appEnvironment(dataHome), stdio: ['ignore', 'ignore', 'pipe'] });
  let stderr = '';
  child.stderr.on('data', (chunk) => (stderr += chunk));
  const timer = setTimeout(() => child.kill('SIGKILL'), STATE_DEADLINE_MS);
  const status = await new Promise((resolve) => child.on('exit', (code) => resolve(code)));
  clearTimeout(timer);
  assert.equal(status, 101, stderr);
  assert.ok(stderr.trim().length > 0);
});

/** Whether a live process is left in process group `group` (a zombie only waits to be reaped). */
function groupIsAlive(group) {
  for (const pid of readdirSync('/proc').filter((name) => /^\d+$/.test(name))) {
    let stat;
    try {
      stat = readFileSync(`/proc/${pid}/stat`, 'utf8');
    } catch {
      continue;
    }
    const [state, , pgrp] = stat.slice(stat.lastIndexOf(') ') + 2).split(' ');
    if (Number(pgrp) === group && state !== 'Z') return true;
  }
  return false;
}

test('closing the window during a registration batch stops its tools and leaves no image of a file not registered', async () => {
  const dataHome = freshDataHome();
  const media = join(dataHome, 'media');
  const tools = join(dataHome, 'tools');
  mkdirSync(media, { recursive: true });
  mkdirSync(tools, { recursive: true });
  const paths = ['first', 'b', 'c', 'd', 'e'].map((name) => join(media, `${name}.mp4`));
  for (const path of paths) writeFileSync(path, 'not really a video');
  // ffmpeg writes a whole 1x1 WebP, except for the first file: once the four later images are
  // written ahead of their turns, it notes its process group and hangs (a minute at most).
  writeFileSync(join(tools, 'ffprobe'), '#!/bin/sh\nexit 0\n', { mode: 0o755 });
  writeFileSync(
    join(tools, 'ffmpeg'),
    `#!/bin/sh
if [ "$1" = "-version" ]; then echo "ffmpeg version stand-in"; exit 0; fi
for last do :; done
case "$*" in
  */first.mp4*)
    for _ in $(seq 600); do
      [ "$(find "\${last%/*}" -type f -size 34c | wc -l)" -ge 4 ] && break
      sleep 0.1
    done
    set -- $(sed 's/.*) //' /proc/$$/stat)
    echo "$3" > '${tools}/hung.pgid.tmp'
    mv '${tools}/hung.pgid.tmp' '${tools}/hung.pgid'
    sleep 60
    touch '${tools}/outlived'
    exit 1 ;;
esac
printf 'RIFF\\032\\000\\000\\000WEBPVP8L\\015\\000\\000\\000\\057\\000\\000\\000\\020\\007\\020\\021\\021\\210\\210\\376\\007\\000' > "$last"
`,
    { mode: 0o755 },
  );
  const app = await startApp({ dataHome });
  try {
    await app.driver.executeScript(
      `window.reelkeepTest.invoke('add_video_files', arguments[0]).catch(() => {}); return true;`,
      { paths, useQuadThumbnail: false, hevcSupported: true, ffmpegPath: join(tools, 'ffmpeg') },
    );
    const hung = join(tools, 'hung.pgid');
    await waitForState('the hung run to start', () => existsSync(hung));
    const group = Number(readFileSync(hung, 'utf8'));

    await app.driver.close();
    await waitForState('the tools of the closed window to end', () => !groupIsAlive(group));
    assert.ok(!existsSync(join(tools, 'outlived')));
    // Before any new start could clear up: nothing was registered, so no image is left.
    const thumbnails = join(app.dataFolder, 'thumbnails');
    assert.deepEqual(existsSync(thumbnails) ? readdirSync(thumbnails) : [], []);
  } finally {
    await app.close();
  }
});

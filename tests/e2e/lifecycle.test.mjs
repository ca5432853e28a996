// Starting, stopping and starting again.
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { describe, it, test } from 'node:test';
import { appBinary, appEnvironment, freshDataHome, startApp, STATE_DEADLINE_MS } from './harness.mjs';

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
        assert.equal(await second.driver.executeScript("return localStorage.getItem('rkp_e2eProbe')"), 'kept across runs');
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

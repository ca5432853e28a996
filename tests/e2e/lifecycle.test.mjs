// Starting, stopping and starting again.
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { test } from 'node:test';
import { appBinary, appEnvironment, freshDataHome, startApp } from './harness.mjs';

test('a value written to localStorage is still there after the app is closed and started again', async () => {
  const dataHome = freshDataHome();
  const first = await startApp({ dataHome });
  await first.driver.executeScript("localStorage.setItem('rkp_e2eProbe', 'kept across runs')");
  await first.close();

  const second = await startApp({ dataHome });
  try {
    assert.equal(await second.driver.executeScript("return localStorage.getItem('rkp_e2eProbe')"), 'kept across runs');
  } finally {
    await second.close();
  }
});

test('a data folder that cannot be created ends the app with status 101 and a message', async () => {
  const dataHome = freshDataHome();
  writeFileSync(join(dataHome, 'com.reelkeep.app'), 'a file where the data folder should be');
  const child = spawn(appBinary, [], { env: await appEnvironment(dataHome), stdio: ['ignore', 'ignore', 'pipe'] });
  let stderr = '';
  child.stderr.on('data', (chunk) => (stderr += chunk));
  const timer = setTimeout(() => child.kill('SIGKILL'), 30_000);
  const status = await new Promise((resolve) => child.on('exit', (code) => resolve(code)));
  clearTimeout(timer);
  assert.equal(status, 101, stderr);
  assert.ok(stderr.trim().length > 0);
});

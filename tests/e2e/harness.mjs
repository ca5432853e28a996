// Starts the real app under WebKitWebDriver and gives tests a session on it.
//
//   const app = await startApp({ dataHome });   // dataHome: a fresh XDG_DATA_HOME (made when omitted)
//   await app.invoke('get_videos', {});         // a command through the page's bridge; rejects with the core's message
//   app.seedWithRkInvoke('create_tag', { name: 'a', category: 'b' });  // straight into the library, no window
//   await app.queueDialogAnswers(['/m/a.mp4', null, ['/m/b.mp4']]);   // the next native dialogs answer these
//   await app.screenshot('/tmp/shot.png');
//   await app.close();                          // closes the window as a user would, waits for the app to end
//   await waitForState('the file', () => existsSync(path));  // a state outside the page, with the one deadline
//
// REELKEEP_BIN names the app (default: build/reelkeep); rk-invoke is looked up beside it. Without a
// display the harness starts Xvfb, and without a session bus a D-Bus daemon, once per test process.
// Every wait is for a state, with one deadline (STATE_DEADLINE_MS); no test waits for a fixed time.
import { spawn, execFileSync } from 'node:child_process';
import { mkdtempSync, readdirSync, readFileSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';
import { fileURLToPath } from 'node:url';
import { Capabilities, WebDriver } from 'selenium-webdriver';
import { Executor, HttpClient } from 'selenium-webdriver/http/index.js';

const here = dirname(fileURLToPath(import.meta.url));
export const appBinary = resolve(process.env.REELKEEP_BIN ?? join(here, '../../build/reelkeep'));
export const rkInvokeBinary = join(dirname(appBinary), 'rk-invoke');
export const appId = 'com.reelkeep.app';

/**
 * The one deadline of a wait for a state: long enough for a loaded machine starting the app for the
 * first time (fonts, the media plugins' registry), and it costs nothing when the state comes sooner.
 * A closed window's app that has not ended by then counts as hung.
 */
export const STATE_DEADLINE_MS = 60_000;
// A script in the page may wait for several states in turn: the test's own time limit bounds it.
const SCRIPT_MS = 300_000;

/** Process groups this test process started; ended when it exits, whatever happens. */
const started = new Set();
function endEveryGroup() {
  for (const pid of started) {
    try {
      process.kill(-pid, 'SIGKILL');
    } catch {
      // already gone
    }
  }
}
process.on('exit', endEveryGroup);
// The test runner ends a file's process with a signal when the file times out.
for (const signal of ['SIGTERM', 'SIGINT', 'SIGHUP']) {
  process.once(signal, () => {
    endEveryGroup();
    process.kill(process.pid, signal);
  });
}

/** A child in a process group of its own that never keeps this process alive. */
function spawnGroup(command, args, options = {}) {
  const child = spawn(command, args, { detached: true, stdio: ['ignore', 'pipe', 'pipe'], ...options });
  started.add(child.pid);
  child.on('exit', () => started.delete(child.pid));
  child.unref();
  for (const stream of child.stdio) stream?.unref?.();
  return child;
}

async function endGroup(child, waitMs = 5_000) {
  if (child.exitCode !== null || child.signalCode !== null) return;
  const exited = new Promise((done) => child.once('exit', done));
  try {
    process.kill(-child.pid, 'SIGTERM');
  } catch {
    return;
  }
  if ((await Promise.race([exited.then(() => true), sleep(waitMs).then(() => false)])) === false) {
    try {
      process.kill(-child.pid, 'SIGKILL');
    } catch {
      // already gone
    }
  }
}

/** The live processes of process group `group` (zombies count as ended), leader included: pid and parent. */
function groupMembers(group) {
  const members = [];
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, 'utf8');
      const [state, parent, groupId] = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      if (Number(groupId) === group && state !== 'Z') members.push({ pid: Number(entry), parent: Number(parent) });
    } catch {
      // gone meanwhile
    }
  }
  return members;
}

/** First line a child writes to the given stream, within `ms`. */
function firstLine(stream, ms, what) {
  return new Promise((done, fail) => {
    let text = '';
    const timer = setTimeout(() => fail(new Error(`${what} did not start within ${ms} ms`)), ms);
    stream.on('data', (chunk) => {
      text += chunk;
      const end = text.indexOf('\n');
      if (end >= 0) {
        clearTimeout(timer);
        done(text.slice(0, end).trim());
      }
    });
  });
}

let sharedEnvironment;

/**
 * A session bus that starts no services: GTK asks it for the desktop portal at start-up, and the
 * portal, activated on a bus without a desktop session, never answers, which held every start
 * for D-Bus's 25 s timeout. Names the tests own themselves work as on any bus.
 */
function busConfig() {
  const path = join(mkdtempSync(join(tmpdir(), 'reelkeep-bus-')), 'session.conf');
  writeFileSync(
    path,
    `<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:tmpdir=${tmpdir()}</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
`,
  );
  return path;
}

/** DISPLAY and DBUS_SESSION_BUS_ADDRESS for the app: the caller's, or a private Xvfb and bus. */
function displayEnvironment() {
  sharedEnvironment ??= (async () => {
    const env = {};
    if (!process.env.DISPLAY) {
      const xvfb = spawnGroup('Xvfb', ['-displayfd', '3', '-screen', '0', '1920x1080x24', '-nolisten', 'tcp'], {
        stdio: ['ignore', 'ignore', 'ignore', 'pipe'],
      });
      env.DISPLAY = `:${await firstLine(xvfb.stdio[3], 10_000, 'Xvfb')}`;
      // A virtual display has only Mesa's software GL: there the web view's GL video sink and GL painting
      // add copies and nothing else, and the driver has crashed the web process's threads doing them
      // (ending the WebDriver session) on a busy machine. Video frames and painting go through memory.
      env.WEBKIT_GST_DISABLE_GL_SINK = '1';
      env.WEBKIT_SKIA_ENABLE_CPU_RENDERING = '1';
    }
    if (!process.env.DBUS_SESSION_BUS_ADDRESS) {
      const bus = spawnGroup('dbus-daemon', [`--config-file=${busConfig()}`, '--nofork', '--print-address=1']);
      env.DBUS_SESSION_BUS_ADDRESS = await firstLine(bus.stdout, 10_000, 'dbus-daemon');
    }
    // No accessibility bus: nothing in these tests reads it, and it would outlive the app.
    env.NO_AT_BRIDGE = '1';
    return env;
  })();
  return sharedEnvironment;
}

function freePort() {
  return new Promise((done, fail) => {
    const server = createServer();
    server.unref();
    server.on('error', fail);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => done(port));
    });
  });
}

async function waitFor(what, ms, probe) {
  const deadline = Date.now() + ms;
  let lastError;
  while (Date.now() < deadline) {
    try {
      const value = await probe();
      if (value) return value;
    } catch (error) {
      lastError = error;
    }
    await sleep(100);
  }
  throw new Error(`${what} within ${ms} ms${lastError ? `: ${lastError.message}` : ''}`);
}

/** Polls `probe` (in the test, not in the page) until it gives a truthy value; gives that value. */
export function waitForState(what, probe) {
  return waitFor(`timed out waiting for ${what}`, STATE_DEADLINE_MS, probe);
}

export function freshDataHome() {
  return mkdtempSync(join(tmpdir(), 'reelkeep-e2e-'));
}

async function startDriver(env) {
  const port = await freePort();
  const driver = spawnGroup('WebKitWebDriver', [`--port=${port}`], { env });
  let log = '';
  driver.stdout.on('data', (chunk) => (log += chunk));
  driver.stderr.on('data', (chunk) => (log += chunk));
  const url = `http://127.0.0.1:${port}`;
  await waitFor('WebKitWebDriver did not answer', STATE_DEADLINE_MS, async () => (await fetch(`${url}/status`)).ok);
  return { process: driver, url, log: () => log };
}

/** The environment the app runs in: a display, a session bus and its own data home. */
export async function appEnvironment(dataHome) {
  return { ...process.env, ...(await displayEnvironment()), XDG_DATA_HOME: dataHome };
}

/** Starts the app on `dataHome` (a fresh one when omitted) and waits until its page is ready. */
export async function startApp({ dataHome = freshDataHome(), args = [] } = {}) {
  const env = await appEnvironment(dataHome);
  const driverProcess = await startDriver(env);
  let driver;
  try {
    const capabilities = new Capabilities({
      'webkitgtk:browserOptions': { binary: appBinary, args: ['--automation', ...args] },
    });
    driver = WebDriver.createSession(new Executor(new HttpClient(driverProcess.url)), capabilities);
    await driver.getSession();
    await driver.manage().setTimeouts({ script: SCRIPT_MS });
    await waitFor('the page did not become ready', STATE_DEADLINE_MS, () =>
      driver.executeScript('return Boolean(window.reelkeepTest) && document.readyState === "complete"'),
    );
  } catch (error) {
    await endGroup(driverProcess.process);
    error.message += `\n--- WebKitWebDriver and app output ---\n${driverProcess.log()}`;
    throw error;
  }
  return new AppSession(driver, driverProcess, dataHome);
}

export class AppSession {
  constructor(driver, driverProcess, dataHome) {
    this.driver = driver;
    this.driverProcess = driverProcess;
    this.dataHome = dataHome;
    this.dataFolder = join(dataHome, appId);
  }

  /** Sends a command (or shell message) through the page's bridge; rejects with the plain message. */
  async invoke(cmd, args = {}) {
    const outcome = await this.driver.executeAsyncScript(
      `const [cmd, args, done] = arguments;
       window.reelkeepTest.invoke(cmd, args).then(
         (value) => done({ ok: true, value: value === undefined ? null : value }),
         (error) => done({ ok: false, error: String(error) }));`,
      cmd,
      args,
    );
    if (!outcome.ok) throw new Error(outcome.error);
    return outcome.value;
  }

  /**
   * Each later native open or save dialog takes the next answer instead of opening a window: a path, a
   * list of paths, or null for a cancelled dialog. Queue them before pressing the button that opens it.
   */
  async queueDialogAnswers(answers) {
    await this.invoke('automation_queue_dialog_answers', { answers });
  }

  /** Runs a command on the app's library with rk-invoke, outside the window. */
  seedWithRkInvoke(cmd, args = {}) {
    return seedWithRkInvoke(this.dataHome, cmd, args);
  }

  /** Runs an async function in the page: `body` is its source, called with (...args). */
  async inPage(body, ...args) {
    const outcome = await this.driver.executeAsyncScript(
      `const done = arguments[arguments.length - 1];
       Promise.resolve().then(() => (${body})(...Array.prototype.slice.call(arguments, 0, -1))).then(
         (value) => done({ ok: true, value: value === undefined ? null : value }),
         (error) => done({ ok: false, error: String(error && error.stack || error) }));`,
      ...args,
    );
    if (!outcome.ok) throw new Error(outcome.error);
    return outcome.value;
  }

  /** PNG of the window's page; written to `path` when given. */
  async screenshot(path) {
    const png = Buffer.from(await this.driver.takeScreenshot(), 'base64');
    if (path) writeFileSync(path, png);
    return png;
  }

  /**
   * The app's process and the web view's processes it started: they share the driver's process group,
   * and stay in it after the app has ended until they end themselves.
   */
  appProcesses() {
    const driverPid = this.driverProcess.process.pid;
    return groupMembers(driverPid)
      .map(({ pid }) => pid)
      .filter((pid) => pid !== driverPid);
  }

  /** The app's own process (the driver started it), or undefined once it has ended. */
  appPid() {
    const driverPid = this.driverProcess.process.pid;
    return groupMembers(driverPid).find(({ parent }) => parent === driverPid)?.pid;
  }

  /**
   * Closes the window as a user would, waits until the app and the web view's processes have ended on
   * their own, then ends the driver. The web view writes the page's storage to disk as it ends: a
   * signal before that loses what the page stored last.
   */
  async close() {
    // An open alert fails the first close, which dismisses it.
    for (let tries = 0; tries < 2 && this.appProcesses().length > 0; tries++) {
      try {
        await this.driver.close();
        break;
      } catch {
        // the alert, or a session that ended with the window
      }
    }
    const ended = await waitFor(
      'the app did not end after its window closed',
      STATE_DEADLINE_MS,
      () => this.appProcesses().length === 0,
    ).catch((error) => error);
    try {
      await this.driver.quit();
    } catch {
      // already ended with the app
    }
    await endGroup(this.driverProcess.process);
    if (ended instanceof Error) throw ended;
  }
}

/** Runs a command with rk-invoke on the library under `dataHome`; gives its answer. */
export function seedWithRkInvoke(dataHome, cmd, args = {}) {
  const dataFolder = join(dataHome, appId);
  let output;
  try {
    output = execFileSync(rkInvokeBinary, ['--data-dir', dataFolder, cmd, JSON.stringify(args)], {
      encoding: 'utf8',
      timeout: 60_000,
    });
  } catch (error) {
    throw new Error(`rk-invoke ${cmd} failed: ${(error.stdout || '') + (error.stderr || '') || error.message}`);
  }
  // The answer is the last line; a command may log lines of its own before it.
  const line = output.trim().split('\n').pop();
  if (!line.startsWith('OK ')) throw new Error(`rk-invoke ${cmd}: ${line}`);
  return JSON.parse(line.slice(3));
}

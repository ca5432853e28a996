// Waiting on the page and reloading it with stored settings, shared by the
// end-to-end tests of the page.
import { setTimeout as sleep } from 'node:timers/promises';
import { STATE_DEADLINE_MS } from './harness.mjs';

/** Polls `body` in the page until it gives a truthy value, and returns that value; one deadline for any state. */
export function waitUntil(app, what, body, ...args) {
  return waitWithin(STATE_DEADLINE_MS, app, what, body, ...args);
}

/** waitUntil with a deadline of its own, for work longer than the window's own steps (a whole run). */
export async function waitWithin(ms, app, what, body, ...args) {
  const deadline = Date.now() + ms;
  let last;
  do {
    try {
      last = await app.inPage(body, ...args);
      if (last) return last;
    } catch (error) {
      last = `page unavailable: ${error.message}`; // between two loads of the page; ask again
    }
    await sleep(100);
  } while (Date.now() < deadline);
  throw new Error(`timed out waiting for ${what} (last: ${JSON.stringify(last)})`);
}

/**
 * Resolves once the page has drawn two frames: what a handler that has run changes on screen is drawn
 * by then, so a check that something did not happen can follow.
 */
export const framesDrawn = (app) =>
  app.inPage(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));

/**
 * Resolves once every timer of the page of at most `ms` that was set before has fired: the page's
 * timers fire in the order of their deadlines, and this one is set for `ms` from now.
 */
export const pageTimersPassed = (app, ms) => app.inPage((ms) => new Promise((done) => setTimeout(done, ms)), ms);

/** Stores `settings` in the page's local storage and reloads the page. */
export async function reloadWith(app, settings) {
  await app.inPage((entries) => {
    for (const [key, value] of Object.entries(entries)) localStorage.setItem(key, value);
    // Marks this page, so that the wait below cannot mistake it for the reloaded one on a busy machine.
    window.reelkeepBeforeReload = true;
    setTimeout(() => location.reload(), 0);
  }, settings);
  await waitUntil(
    app,
    'the page after reload',
    () => !window.reelkeepBeforeReload && Boolean(window.reelkeepTest) && document.readyState === 'complete',
  );
}

/** Clicks, by script, the first `selector` element whose text is `text`. */
export const clickText = (app, text, selector = 'button') =>
  // Waits for it: on a busy machine the page may still be drawing what the test clicks next.
  waitUntil(
    app,
    `a ${selector} that reads ${text}`,
    (text, selector) => {
      const el = [...document.querySelectorAll(selector)].find((e) => e.textContent.trim() === text);
      el?.click();
      return Boolean(el);
    },
    text,
    selector,
  );

/** Waits for the page's alert box, accepts it and gives its text. */
export async function acceptAlert(app) {
  const alert = await app.driver.wait(async () => {
    try {
      return await app.driver.switchTo().alert();
    } catch {
      return null;
    }
  }, STATE_DEADLINE_MS);
  const text = await alert.getText();
  await alert.accept();
  return text;
}

/**
 * From now on the page's commands named in `answers` get those JSON values at the bridge instead of
 * reaching the core, and the arguments of the commands named in `recorded` are kept in
 * window.bridgeArgs (name → list). The handler is held from window: WebKit lets an unreferenced
 * message handler's script object go on a collection, and a fresh one has the real postMessage again.
 */
export async function answerAtBridge(app, answers, recorded = []) {
  await app.inPage(
    (answered, kept) => {
      const handler = window.webkit.messageHandlers.reelkeep;
      window.heldBridgeHandler = handler;
      window.bridgeArgs = Object.fromEntries(kept.map((name) => [name, []]));
      const send = handler.postMessage.bind(handler);
      handler.postMessage = (message) => {
        if (kept.includes(message.cmd)) window.bridgeArgs[message.cmd].push(JSON.parse(JSON.stringify(message.args)));
        return message.cmd in answered ? Promise.resolve(JSON.stringify(answered[message.cmd])) : send(message);
      };
    },
    answers,
    recorded,
  );
}

/**
 * Drags `from` onto `to` and drops it there once the page shows the pointer over it (`isOver`, run in
 * the page). A busy page may take in the drag's start after the pointer has already arrived, before
 * it has measured where things can be dropped; so the pointer is brought to the target again, a pixel
 * apart each time, until the target answers.
 */
export async function dragOntoWhenOver(app, from, to, isOver) {
  const actions = app.driver.actions({ async: true });
  await actions.move({ origin: from }).press().move({ origin: from, x: 8, y: 8, duration: 100 }).perform();
  const deadline = Date.now() + STATE_DEADLINE_MS;
  for (let nudge = 0; ; nudge = 1 - nudge) {
    await actions.move({ origin: to, x: nudge, y: nudge, duration: 200 }).perform();
    if (await app.inPage(isOver)) break;
    if (Date.now() > deadline) throw new Error('timed out waiting for the pointer over the drop target');
  }
  await actions.release().perform();
  await actions.clear();
}

// Steps shared by the end-to-end tests of the video player.
import { waitUntil } from './page-helpers.mjs';

export const byCss = (app, css) => app.driver.findElement({ css });

/** Clicks the item's card and waits for the player. */
export async function openItem(app, id) {
  await waitUntil(app, `the card of ${id}`, (wanted) => document.getElementById(`video-container-${wanted}`), id);
  await byCss(app, `#video-container-${id} [data-video-drop]`).click();
  await waitUntil(app, `the player on ${id}`, () => document.querySelector('[data-testid="player-box"]'));
}

/** The player's media element and the screen shown instead of it, as a failed wait reports them. */
async function playerState(app) {
  return app
    .inPage(() => {
      const element = document.querySelector('[data-testid="player-media"]');
      const media = element && {
        src: decodeURIComponent(element.src),
        readyState: element.readyState,
        networkState: element.networkState,
        error: element.error && `${element.error.code} ${element.error.message}`,
        paused: element.paused,
        currentTime: element.currentTime,
        played: Array.from({ length: element.played.length }, (_, at) => [
          element.played.start(at),
          element.played.end(at),
        ]),
      };
      return JSON.stringify({ media, screen: document.querySelector('[data-testid$="-screen"]')?.textContent ?? null });
    })
    .catch((error) => `unknown (${error.message})`);
}

/** Runs a wait on the player; should it fail, its message gets the player's state. */
async function explained(app, wait) {
  try {
    return await wait;
  } catch (error) {
    error.message += `; player: ${await playerState(app)}`;
    throw error;
  }
}

/** `openItem` for a file that plays: also waits for its metadata. */
export async function openPlayingItem(app, id) {
  await openItem(app, id);
  await explained(
    app,
    waitUntil(
      app,
      `the media of ${id}`,
      (wanted) => {
        const element = document.querySelector('[data-testid="player-media"]');
        return element && element.readyState >= 1 && decodeURIComponent(element.src).endsWith(`/${wanted}.mp4`);
      },
      id,
    ),
  );
}

/** Waits until the player's media has played past `seconds`. */
export function waitForPlayback(app, seconds) {
  return explained(
    app,
    waitUntil(
      app,
      `playback past ${seconds} s`,
      (past) => document.querySelector('[data-testid="player-media"]')?.currentTime > past,
      seconds,
    ),
  );
}

export async function backToLibrary(app) {
  await byCss(app, '[data-testid="video-player"] header button').click();
  await waitUntil(app, 'the library', () => document.querySelector('[data-testid="video-player"]') === null);
}

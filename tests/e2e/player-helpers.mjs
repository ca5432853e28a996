// Steps shared by the end-to-end tests of the video player.
import { waitUntil } from './page-helpers.mjs';

export const byCss = (app, css) => app.driver.findElement({ css });

/** Clicks the item's card and waits for the player. */
export async function openItem(app, id) {
  await waitUntil(app, `the card of ${id}`, (wanted) => document.getElementById(`video-container-${wanted}`), id);
  await byCss(app, `#video-container-${id} [data-video-drop]`).click();
  await waitUntil(app, `the player on ${id}`, () => document.querySelector('[data-testid="player-box"]'));
}

/** `openItem` for a file that plays: also waits for its metadata. */
export async function openPlayingItem(app, id) {
  await openItem(app, id);
  try {
    await waitUntil(
      app,
      `the media of ${id}`,
      (wanted) => {
        const element = document.querySelector('[data-testid="player-media"]');
        return element && element.readyState >= 1 && decodeURIComponent(element.src).endsWith(`/${wanted}.mp4`);
      },
      id,
    );
  } catch (error) {
    const screen = await app.inPage(() => document.querySelector('[data-testid$="-screen"]')?.textContent ?? null);
    error.message += `; screen shown: ${screen}`;
    throw error;
  }
}

export async function backToLibrary(app) {
  await byCss(app, '[data-testid="video-player"] header button').click();
  await waitUntil(app, 'the library', () => document.querySelector('[data-testid="video-player"]') === null);
}

// Clips and steps shared by the end-to-end tests of the video player.
import { execFile } from 'node:child_process';
import { promisify } from 'node:util';
import { waitLonger, waitUntil } from './page-helpers.mjs';

/**
 * A small test-pattern clip made by ffmpeg; 20 s with picture and sound unless told otherwise (`codec`
 * null: sound only). Resolves to its path.
 */
export async function makeClip(path, { seconds = 20, codec = 'libx264', sound = true } = {}) {
  const inputs = [];
  const outputs = ['-t', String(seconds)];
  if (codec) {
    inputs.push('-f', 'lavfi', '-i', 'testsrc2=size=320x180:rate=30');
    outputs.push('-c:v', codec, '-pix_fmt', 'yuv420p', ...(codec === 'libx264' ? ['-preset', 'ultrafast'] : []));
  }
  if (sound) {
    inputs.push('-f', 'lavfi', '-i', 'sine');
    outputs.push('-c:a', 'aac');
  }
  await promisify(execFile)('ffmpeg', ['-v', 'error', '-y', ...inputs, ...outputs, path], { timeout: 60_000 });
  return path;
}

export const byCss = (app, css) => app.driver.findElement({ css });

/** Clicks the item's card and waits for the player (a busy machine gets a minute). */
export async function openItem(app, id) {
  await waitUntil(app, `the card of ${id}`, (wanted) => document.getElementById(`video-container-${wanted}`), id);
  await byCss(app, `#video-container-${id} [data-video-drop]`).click();
  await waitLonger(app, 60_000, `the player on ${id}`, () => document.querySelector('[data-testid="player-box"]'));
}

/** `openItem` for a file that plays: also waits for its metadata. */
export async function openPlayingItem(app, id) {
  await openItem(app, id);
  try {
    await waitLonger(app, 60_000, `the media of ${id}`, (wanted) => {
      const element = document.querySelector('[data-testid="player-media"]');
      return element && element.readyState >= 1 && decodeURIComponent(element.src).endsWith(`/${wanted}.mp4`);
    }, id);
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

// The thumbnail picker in the real window, with ffmpeg usable: an item with a custom thumbnail keeps
// its file byte for byte when the picker is cancelled, and a chosen frame becomes the thumbnail.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';
import { freshDataHome, startApp } from './harness.mjs';
import { seedLibrary } from './library-seed.mjs';
import { makeH264Clip } from './media-fixtures.mjs';
import { reloadWith, waitUntil } from './page-helpers.mjs';
import { byCss, openPlayingItem } from './player-helpers.mjs';

/** A small WebP picture, as the core's thumbnail file of a custom thumbnail. */
function webpBase64(path) {
  execFileSync('ffmpeg', [
    '-v',
    'error',
    '-y',
    '-f',
    'lavfi',
    '-i',
    'color=c=orange:size=64x36',
    '-frames:v',
    '1',
    '-c:v',
    'libwebp',
    path,
  ]);
  return readFileSync(path).toString('base64');
}

const pictureSize = (app, path) =>
  app.inPage(async (file) => {
    const bitmap = await createImageBitmap(
      await (await fetch(`${window.reelkeepTest.mediaUrl(file)}?t=${Date.now()}`)).blob(),
    );
    return [bitmap.width, bitmap.height];
  }, path);

describe('thumbnail picker', () => {
  let app;
  let dataHome;
  let thumbnail;
  before(async () => {
    dataHome = freshDataHome();
    seedLibrary(dataHome, {
      videos: [
        {
          id: 'c',
          title: 'Custom',
          path: makeH264Clip(join(dataHome, 'c.mp4'), 20),
          duration: 20,
          resolution: '320x240',
        },
      ],
    });
    app = await startApp({ dataHome });
    thumbnail = app.seedWithRkInvoke('save_frame_as_thumbnail', {
      videoId: 'c',
      base64Data: webpBase64(join(dataHome, 'orange.webp')),
      isCustom: true,
    });
    await waitUntil(app, 'the page drawn', () => localStorage.getItem('rkp_mediaTypeView') === 'video');
    await reloadWith(app, { rkp_ffmpegPath: '/usr/bin/ffmpeg' });
    await waitUntil(app, 'ffmpeg validated', () => sessionStorage.getItem('rkp_ffmpegValid') === '1');
    await openPlayingItem(app, 'c');
    await waitUntil(app, 'a frame', () => document.querySelector('[data-testid="player-media"]').readyState >= 2);
  });
  after(() => app?.close());

  async function openPicker() {
    await app.inPage(() => window.reelkeepTest.clearSentCommands());
    await app.inPage(() =>
      document.querySelector('[data-testid="thumbnail-button"]').scrollIntoView({ block: 'center' }),
    );
    await byCss(app, '[data-testid="thumbnail-button"]').click();
    await waitUntil(
      app,
      'both candidates',
      () => document.querySelectorAll('[data-testid="thumbnail-picker"] img').length === 2,
    );
  }

  it('cancelled on a custom thumbnail, leaves its file byte for byte', async () => {
    const before = readFileSync(thumbnail);
    await openPicker();
    assert.equal(await app.inPage(() => document.querySelector('[data-testid="picker-size"]').textContent), '480×272');
    // A click on the dark layer beside the dialog closes it.
    await app.driver
      .actions({ async: true })
      .move({ origin: await byCss(app, '[data-testid="thumbnail-picker"]'), x: -600, y: -330 })
      .click()
      .perform();
    await waitUntil(
      app,
      'the picker closed',
      () => document.querySelector('[data-testid="thumbnail-picker"]') === null,
    );
    assert.deepEqual(readFileSync(thumbnail), before);
    assert.ok(!(await app.inPage(() => window.reelkeepTest.sentCommands())).includes('regenerate_thumbnail'));
  });

  it('stores the chosen frame as the automatic thumbnail', async () => {
    const before = readFileSync(thumbnail);
    await openPicker();
    await byCss(app, '[data-testid="thumbnail-picker"] img[alt="Current frame"]').click();
    await waitUntil(
      app,
      'the picker closed',
      () => document.querySelector('[data-testid="thumbnail-picker"]') === null,
    );
    const item = await app.inPage(async () =>
      (await window.reelkeepTest.invoke('get_videos', {})).find((v) => v.id === 'c'),
    );
    assert.equal(item.customThumbnail, false);
    const after = readFileSync(item.thumbnailUrl);
    assert.notDeepEqual(after, before);
    assert.equal(after.subarray(8, 12).toString(), 'WEBP');
    assert.deepEqual(await pictureSize(app, item.thumbnailUrl), [480, 272]);
  });
});

// The video player's keys and frame menu, and the way back to a large grid.
import assert from 'node:assert/strict';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';
import { Key } from 'selenium-webdriver';
import { freshDataHome, startApp } from './harness.mjs';
import { seedLibrary, seedManyItems } from './library-seed.mjs';
import { waitUntil } from './page-helpers.mjs';
import { makeH264Clip } from './media-fixtures.mjs';
import { byCss, openPlayingItem } from './player-helpers.mjs';

const press = (app, ...keys) =>
  app.driver
    .actions({ async: true })
    .sendKeys(...keys)
    .perform();

describe('video player controls', () => {
  let app;
  before(async () => {
    const dataHome = freshDataHome();
    seedLibrary(dataHome, {
      videos: [
        {
          id: 'd',
          title: 'Clip d',
          path: makeH264Clip(join(dataHome, 'd.mp4'), 20),
          duration: 20,
          resolution: '320x240',
        },
      ],
    });
    app = await startApp({ dataHome });
    await openPlayingItem(app, 'd');
    await byCss(app, '[data-testid="play-pause"]').click();
    await waitUntil(app, 'paused', () => document.querySelector('[data-testid="player-media"]').paused);
  });
  after(() => app?.close());

  it('takes its keys as typed, and none typed into a field', async () => {
    const state = () =>
      app.inPage(() => {
        const element = document.querySelector('[data-testid="player-media"]');
        return { paused: element.paused, time: element.currentTime };
      });
    await press(app, 'K');
    assert.equal((await state()).paused, true, 'Shift+K does nothing');
    await press(app, 'k');
    await waitUntil(app, 'playing on k', () => !document.querySelector('[data-testid="player-media"]').paused);
    await press(app, Key.ARROW_LEFT);
    const stepped = await waitUntil(app, 'paused by a frame step', () => {
      const element = document.querySelector('[data-testid="player-media"]');
      return element.paused && !element.seeking ? { time: element.currentTime } : null;
    });
    await press(app, 'j');
    await waitUntil(
      app,
      'ten seconds back, not below 0',
      () => document.querySelector('[data-testid="player-media"]').currentTime === 0,
    );
    assert.ok(stepped.time < 10);

    // Any text field of the page: one made for the test, so it does not depend on a dialog's layout.
    await app.inPage(() => {
      const input = document.createElement('input');
      input.id = 'typing-test';
      document.body.append(input);
    });
    const field = await byCss(app, '#typing-test');
    await field.sendKeys('k l');
    assert.deepEqual(await state(), { paused: true, time: 0 }, 'keys typed into a field stay there');
    assert.equal(await field.getAttribute('value'), 'k l');
    await app.inPage(() => document.getElementById('typing-test').remove());
  });

  it('copies the frame to the clipboard at the picture’s own size from its menu', async () => {
    await app.driver
      .actions({ async: true })
      .contextClick(await byCss(app, '[data-testid="player-media"]'))
      .perform();
    await waitUntil(app, 'the frame menu', () => document.querySelector('[data-testid="frame-menu"]'));
    // The write ends once the picture is encoded; a read still under way then is refused.
    await app.inPage(() => {
      const write = navigator.clipboard.write.bind(navigator.clipboard);
      navigator.clipboard.write = (items) => {
        const writing = write(items);
        window.clipboardWritten = writing.then(
          () => 'written',
          (error) => String(error),
        );
        return writing;
      };
    });
    await app.driver.findElement({ xpath: "//button[contains(., '現在のフレームをクリップボードにコピー')]" }).click();
    assert.equal(await waitUntil(app, 'the frame written to the clipboard', () => window.clipboardWritten), 'written');
    // Reading the clipboard needs a click of its own.
    await app.inPage(() => {
      const button = document.createElement('button');
      button.id = 'read-clipboard';
      button.style.cssText = 'position:fixed;top:0;left:0;z-index:9999';
      button.textContent = 'read';
      button.onclick = async () => {
        try {
          const [item] = await navigator.clipboard.read();
          const picture = await createImageBitmap(await item.getType('image/png'));
          window.clipboardPicture = { types: item.types, size: [picture.width, picture.height] };
        } catch (error) {
          window.clipboardPicture = { error: String(error) };
        }
      };
      document.body.append(button);
    });
    await byCss(app, '#read-clipboard').click();
    const picture = await waitUntil(app, 'the clipboard read', () => window.clipboardPicture);
    await app.inPage(() => document.getElementById('read-clipboard').remove());
    assert.deepEqual(picture, { types: ['image/png'], size: [320, 240] });
  });
});

describe('returning to a large grid', () => {
  it('brings the row of the item the player was closed on into view and rings it', async () => {
    const dataHome = freshDataHome();
    seedManyItems(dataHome, 600);
    const app = await startApp({ dataHome });
    try {
      await waitUntil(app, 'the grid', () => document.querySelectorAll('[data-grid-item]').length > 0);
      // History brings the player back on an item far down the grid (its file is missing, which does not matter here).
      await app.inPage(() => {
        window.history.pushState({ view: 'videos', videoId: 'v000590' }, '', '#video-v000590');
        window.history.back();
      });
      await waitUntil(app, 'back at the library entry', () => window.location.hash === '');
      await app.inPage(() => window.history.forward());
      await waitUntil(app, 'the player', () => document.querySelector('[data-testid="video-player"]'));
      assert.equal(await app.inPage(() => document.getElementById('video-container-v000590')), null);
      // Where the card is as its ring comes: the ring lasts two seconds, which a busy machine's polling can miss.
      await app.inPage(() => {
        window.ringedPlace = null;
        new MutationObserver((_, observer) => {
          const card = document.getElementById('video-container-v000590');
          if (!card?.classList.contains('ring-2')) return;
          observer.disconnect();
          const box = card.getBoundingClientRect();
          window.ringedPlace = { top: box.top, bottom: box.bottom, height: window.innerHeight };
        }).observe(document.body, { subtree: true, attributes: true, attributeFilter: ['class'] });
      });
      await byCss(app, '[data-testid="video-player"] header button').click();
      const place = await waitUntil(app, 'the ringed card', () => window.ringedPlace);
      assert.ok(place.top >= 0 && place.bottom <= place.height, JSON.stringify(place));
      await waitUntil(app, 'the ring to go', () => !document.querySelector('.ring-2[id^="video-container-"]'));

      // A card of the first row: the whole ring, 2 px wide at 4 px from the card, shows below the toolbar.
      await app.inPage(() =>
        document.querySelector('[data-testid="videos-scroll"]').scrollTo({ top: 0, behavior: 'instant' }),
      );
      const first = await waitUntil(app, 'the first card', () => {
        const card = document.querySelector('[id^="video-container-"]');
        return card && card.getBoundingClientRect().top < 200 && card.id.slice(16);
      });
      await app.inPage(() => {
        window.ringSeen = null;
        new MutationObserver((_, observer) => {
          const card = document.querySelector('.ring-2[id^="video-container-"]');
          if (!card) return;
          observer.disconnect();
          const box = card.getBoundingClientRect();
          const area = document.querySelector('[data-testid="videos-scroll"]').getBoundingClientRect();
          window.ringSeen = { id: card.id.slice(16), ringTop: box.top - 6, areaTop: area.top };
        }).observe(document.body, { subtree: true, attributes: true, attributeFilter: ['class'] });
      });
      await app.inPage((id) => {
        window.history.pushState({ view: 'videos', videoId: id }, '', `#video-${id}`);
        window.history.back();
      }, first);
      await waitUntil(app, 'back at the library entry', () => window.location.hash === '');
      await app.inPage(() => window.history.forward());
      await waitUntil(app, 'the player', () => document.querySelector('[data-testid="video-player"]'));
      await byCss(app, '[data-testid="video-player"] header button').click();
      const ring = await waitUntil(app, 'the ring on the first card', () => window.ringSeen);
      assert.equal(ring.id, first);
      assert.ok(ring.ringTop >= ring.areaTop, JSON.stringify(ring));
    } finally {
      await app.close();
    }
  });
});

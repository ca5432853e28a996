// A new user's first steps in an empty library, with real pointer and keyboard input.
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import { By, Key } from 'selenium-webdriver';
import { startApp } from './harness.mjs';
import { waitUntil } from './page-helpers.mjs';

describe('an empty library', () => {
  let app;
  before(async () => {
    app = await startApp();
    await waitUntil(app, 'the empty tag list', () =>
      document.querySelector('aside')?.textContent.includes('No tags found.'),
    );
  });
  after(() => app?.close());

  it('takes a first category and a first tag from the sidebar', async () => {
    const { driver } = app;
    await driver.findElement(By.css('aside [title="タグカテゴリーを新規作成"]')).click();
    await driver.findElement(By.css('aside input[placeholder="New category name"]')).sendKeys('people', Key.ENTER);

    // The new group shows while no tag exists yet, so its own plus button can be reached.
    const header = await driver.wait(async () => {
      const found = await driver.findElements(By.xpath('//aside//span[text()="People"]'));
      return found[0];
    }, 10_000);
    await driver.actions().move({ origin: header }).perform();
    await driver.findElement(By.css('aside [title="カテゴリーにタグを追加"]')).click();
    await driver.findElement(By.css('aside input[placeholder="New tag..."]')).sendKeys('Ann', Key.ENTER);

    await waitUntil(
      app,
      'the tag count on the group',
      () => document.querySelector('aside span.rounded-full.bg-surface-hover')?.textContent === '1',
    );
    await header.click(); // a new group starts collapsed
    await waitUntil(app, 'the first tag in its group', () =>
      [...document.querySelectorAll('aside [data-tag-drop]')].some((row) => row.textContent.startsWith('Ann')),
    );
    assert.deepEqual(
      (await app.invoke('get_tags')).map(({ name, category }) => ({ name, category })),
      [{ name: 'Ann', category: 'people' }],
    );
    assert.equal(await app.inPage(() => document.querySelector('aside').textContent.includes('No tags found.')), false);
  });
});

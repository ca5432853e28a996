// The page shell's editing dialogs and start-up warnings in the real app.
import assert from 'node:assert/strict';
import { mkdirSync, rmSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { describe, it } from 'node:test';
import { Key } from 'selenium-webdriver';
import { appId, freshDataHome, startApp } from './harness.mjs';
import { expectShown, seededLibrary, sql, startupDone } from './page-shell-helpers.mjs';
import { acceptAlert, clickText, framesDrawn, reloadWith, waitUntil } from './page-helpers.mjs';

/** Clicks, by script, the button titled `title` nearest to the element whose own text is `text`. */
const clickNear = (app, text, title) =>
  app.inPage(
    (text, title) => {
      const owner = [...document.querySelectorAll('body *')].find(
        (el) => el.children.length === 0 && el.textContent.trim() === text,
      );
      if (!owner) throw new Error(`no element reads ${text}`);
      for (let el = owner; el; el = el.parentElement) {
        const button = el.querySelector(`[title="${title}"]`);
        if (button) return void button.click();
      }
      throw new Error(`no button ${title} near ${text}`);
    },
    text,
    title,
  );

/** Types into the field that has the focus (a rename field focuses itself), replacing its text. */
async function typeIntoFocused(app, text) {
  const field = await app.driver.switchTo().activeElement();
  // One key sequence per call: WebKitWebDriver drops the text that follows a chord in the same call.
  await field.sendKeys(Key.chord(Key.CONTROL, 'a'));
  await field.sendKeys(text);
  await field.sendKeys(Key.ENTER);
}

async function confirmDialog(app, testId) {
  await waitUntil(
    app,
    `the ${testId} dialog`,
    (id) => Boolean(document.querySelector(`[data-testid="${id}"]`)),
    testId,
  );
  const text = await app.inPage((id) => document.querySelector(`[data-testid="${id}"]`).innerText, testId);
  await app.inPage(
    (id) => document.querySelector(`[data-testid="${id}"] [data-testid="confirm-action"]`).click(),
    testId,
  );
  return text;
}

const sidebarText = (app) => app.inPage(() => document.querySelector('aside')?.innerText ?? '');

describe('editing through the dialogs', () => {
  it('renames and deletes a tag and a category', async () => {
    const { dataHome, travel } = seededLibrary();
    const app = await startApp({ dataHome });
    try {
      await expectShown(app, ['v1', 'v2', 'v3', 'v5'], 'the library on screen');
      await waitUntil(app, 'the category groups', () =>
        ['Trips', 'Seasons'].every((name) =>
          [...document.querySelectorAll('aside span')].some((el) => el.textContent === name),
        ),
      );
      await clickText(app, 'Trips', 'span');
      await clickText(app, 'travel', 'span');
      await expectShown(app, ['v1', 'v2'], 'tag travel');

      await clickNear(app, 'travel', 'タグ名を編集');
      await typeIntoFocused(app, ' journeys ');
      await waitUntil(app, 'the renamed tag', () => document.querySelector('aside').innerText.includes('journeys'));
      const renamed = await app.invoke('get_tags');
      assert.equal(renamed.find((t) => t.id === travel.id).name, 'journeys');
      // The filter follows the new name.
      await expectShown(app, ['v1', 'v2'], 'filter after the rename');

      await clickNear(app, 'journeys', 'タグを削除');
      const body = await confirmDialog(app, 'tag-deletion');
      assert.match(body, /タグの削除/);
      assert.match(body, /タグ 「journeys」 を削除してもよろしいですか？/);
      assert.match(body, /このタグは現在 2 個 のファイルに紐づけられています。/);
      await waitUntil(app, 'the tag gone', () => !document.querySelector('aside').innerText.includes('journeys'));
      assert.ok(!(await app.invoke('get_tags')).some((t) => t.id === travel.id));
      assert.ok((await app.invoke('get_videos')).every((v) => v.tags.every((t) => t.id !== travel.id)));
      await expectShown(app, ['v1', 'v2', 'v3', 'v5'], 'the filter lost the deleted name');

      await clickNear(app, 'Seasons', 'カテゴリ名を編集');
      await typeIntoFocused(app, 'weather');
      await waitUntil(app, 'the renamed category', () => document.querySelector('aside').innerText.includes('Weather'));
      assert.deepEqual([...new Set((await app.invoke('get_tags')).map((t) => t.category))], ['weather']);
      const order = JSON.parse(await app.inPage(() => localStorage.getItem('rkp_category_order')));
      assert.deepEqual([...order].sort(), ['trips', 'weather']);

      await clickNear(app, 'Weather', 'カテゴリを削除（中のタグも全て削除されます）');
      const categoryBody = await confirmDialog(app, 'category-deletion');
      assert.match(categoryBody, /カテゴリ「weather」を削除します。/);
      assert.match(categoryBody, /\(削除されるタグ: 2 件\)/);
      await waitUntil(app, 'the category gone', () => !document.querySelector('aside').innerText.includes('Weather'));
      assert.deepEqual(await app.invoke('get_tags'), []);
      // A category without tags lives on in the stored order.
      assert.deepEqual(JSON.parse(await app.inPage(() => localStorage.getItem('rkp_category_order'))), ['trips']);
    } finally {
      await app.close();
    }
  });

  it('renames and deletes a playlist', async () => {
    const { dataHome, playlist } = seededLibrary();
    const app = await startApp({ dataHome });
    try {
      await startupDone(app);
      await clickText(app, 'Playlists', 'aside button');
      await waitUntil(app, 'the playlist row', () => document.querySelector('aside').innerText.includes('Road trip'));
      await clickNear(app, 'Road trip', 'プレイリスト名を編集');
      await typeIntoFocused(app, 'Holiday');
      await waitUntil(app, 'the renamed playlist', () => document.querySelector('aside').innerText.includes('Holiday'));
      assert.equal((await app.invoke('get_playlists'))[0].name, 'Holiday');

      await clickNear(app, 'Holiday', 'プレイリストを削除');
      const body = await confirmDialog(app, 'playlist-deletion');
      assert.match(body, /プレイリスト「Holiday」を削除します。/);
      assert.match(body, /登録中のメディア 2 件のリンクが解除されます \(ファイル自体は残ります\)。/);
      await waitUntil(app, 'the playlist gone', () =>
        document.querySelector('aside').innerText.includes('No playlists yet'),
      );
      assert.deepEqual(await app.invoke('get_playlists'), []);
      assert.ok(!(await sidebarText(app)).includes(playlist.id));
    } finally {
      await app.close();
    }
  });

  it('tells the user when a deletion is refused, and keeps every item', async () => {
    const { dataHome } = seededLibrary({ refuseDeleting: 'v2' });
    const app = await startApp({ dataHome });
    try {
      await startupDone(app);
      await expectShown(app, ['v1', 'v2', 'v3', 'v5'], 'at start');
      await app.inPage(() => document.querySelector('[title="削除するファイルを選択"]').click());
      for (const id of ['v1', 'v2']) {
        await app.driver.findElement({ css: `#video-container-${id} [data-video-drop="${id}"]` }).click();
      }
      await clickText(app, '選択したファイルを削除');
      const body = await confirmDialog(app, 'item-deletion');
      assert.match(body, /選択された 2 本の動画 を削除してもよろしいですか？/);
      assert.equal(await acceptAlert(app), '動画の削除に失敗しました: refused by test');
      // A refused deletion deletes nothing, the first record included.
      await expectShown(app, ['v1', 'v2', 'v3', 'v5'], 'after the failed deletion');
      assert.deepEqual((await app.invoke('get_videos')).map((v) => v.id).sort(), ['v1', 'v2', 'v3', 'v4', 'v5']);
    } finally {
      await app.close();
    }
  });
});

describe("the page's alerts and questions", () => {
  it('open as dialogs of the app itself, and the page goes on with the button pressed', async () => {
    const { dataHome } = seededLibrary();
    rmSync(join(dataHome, 'media', 'beta', 'zoo.mp4'));
    const app = await startApp({ dataHome });
    try {
      await startupDone(app);
      await expectShown(app, ['v1', 'v2', 'v3', 'v5'], 'at start');
      // Each dialog's answer as the page's call returned it.
      await app.inPage(() => {
        window.dialogAnswers = [];
        for (const kind of ['alert', 'confirm']) {
          const ask = window[kind].bind(window);
          window[kind] = (message) => {
            const answer = ask(message);
            window.dialogAnswers.push(`${kind} ${answer}`);
            return answer;
          };
        }
      });
      await app.invoke('automation_press_script_dialog_buttons', { labels: ['キャンセル', 'OK', 'OK'] });
      // The relink after "OK" chooses a file that is not there, which the page reports in an alert.
      await app.queueDialogAnswers([join(dataHome, 'gone.mp4')]);
      const openZoo = () => app.driver.findElement({ css: '#video-container-v5 [data-video-drop]' }).click();
      await openZoo();
      await waitUntil(app, 'the question answered', () => window.dialogAnswers.length === 1);
      await openZoo();
      await waitUntil(app, 'the relink failure reported', () => window.dialogAnswers.length === 3);

      assert.deepEqual(await app.inPage(() => window.dialogAnswers), [
        'confirm false',
        'confirm true',
        'alert undefined',
      ]);
      const question = '「Zoo」のファイルが見つかりません。\n新しい場所を指定して再連携しますか？';
      assert.deepEqual(await app.invoke('automation_take_shown_script_dialogs', {}), [
        { title: 'Reelkeep', message: question, buttons: ['キャンセル', 'OK'] },
        { title: 'Reelkeep', message: question, buttons: ['キャンセル', 'OK'] },
        { title: 'Reelkeep', message: '再リンク失敗: 選択したファイルが見つかりません。', buttons: ['OK'] },
      ]);
    } finally {
      await app.close();
    }
  });
});

describe('start-up warnings', () => {
  it('are shown once, with their line breaks, and stay gone after acknowledging them', async () => {
    const dataHome = freshDataHome();
    const dataFolder = join(dataHome, appId);
    mkdirSync(dataFolder, { recursive: true });
    // A library of schema version 0 is backed up before it is opened; a file where the backup folder
    // belongs makes that backup fail, which the core reports as a start-up warning.
    sql(
      dataHome,
      "CREATE TABLE schema_version (version INTEGER NOT NULL, applied_at TEXT NOT NULL); INSERT INTO schema_version VALUES (0, 'then');",
    );
    writeFileSync(join(dataFolder, 'backups'), 'not a folder');
    const app = await startApp({ dataHome });
    try {
      await waitUntil(app, 'the warnings dialog', () =>
        Boolean(document.querySelector('[data-testid="startup-warnings"]')),
      );
      const shown = await app.inPage(() => ({
        text: document.querySelector('[data-testid="startup-warnings"]').innerText,
        warnings: [...document.querySelectorAll('[data-testid="startup-warning"]')].map((p) => p.innerText),
      }));
      assert.match(shown.text, /起動時の警告/);
      assert.match(shown.text, /アプリは起動していますが、注意事項があります。/);
      assert.equal(shown.warnings.length, 1);
      assert.match(
        shown.warnings[0],
        /^データベースのバックアップ作成に失敗しました。\nディスクの空き容量が不足している可能性があります。\n/,
      );
      await waitUntil(app, 'the focus on 了解', () => document.activeElement?.textContent === '了解');
      await app.driver.findElement({ xpath: '//button[text()="了解"]' }).click();
      await waitUntil(app, 'the dialog gone', () => !document.querySelector('[data-testid="startup-warnings"]'));

      // The core hands the warnings out once: a reloaded page shows none.
      await reloadWith(app, {});
      await startupDone(app);
      await waitUntil(
        app,
        'the warnings answered',
        () => window.reelkeepTest.answeredAt('take_startup_warnings') !== undefined,
      );
      await framesDrawn(app);
      assert.equal(await app.inPage(() => Boolean(document.querySelector('[data-testid="startup-warnings"]'))), false);
    } finally {
      await app.close();
    }
  });
});

// The settings dialog in the real window: tool paths, the library backup and restore with bookmarks
// and a path rule, tag CSV files, About with the licence notices, and the privacy policy.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdirSync, readFileSync, renameSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { appBinary, freshDataHome, startApp } from './harness.mjs';
import { seedLibrary } from './library-seed.mjs';
import { acceptAlert, clickText, waitUntil } from './page-helpers.mjs';
import { libraryPaths, packagesOfLibraries } from '../../ui/notices/debian-packages.mjs';

let app;
let media;

const picture = 'data:image/webp;base64,UklGRhYAAABXRUJQVlA4IAoAAAAwAQCdASoBAAEAAkA0JaQAA3AA/v02aAA=';

before(async () => {
  const dataHome = freshDataHome();
  media = { old: join(dataHome, 'media', 'Old PC'), now: join(dataHome, 'media', 'This PC') };
  mkdirSync(media.old, { recursive: true });
  for (const name of ['a.mp4', 'b.mp4', 'c.mp4']) writeFileSync(join(media.old, name), name);
  seedLibrary(dataHome, {
    tags: [
      { id: 't-live', name: 'Live', category: 'genre' },
      { id: 't-ann', name: 'Ann', category: 'people' },
    ],
    videos: [
      { id: 'a', title: 'Alpha', path: join(media.old, 'a.mp4'), tags: ['t-live', 't-ann'] },
      { id: 'b', title: 'Beta', path: join(media.old, 'b.mp4'), tags: ['t-live'] },
      { id: 'c', title: 'Gamma', path: join(media.old, 'c.mp4') },
    ],
    playlists: [{ id: 'p1', name: 'Favourites', videoIds: ['b', 'a'] }],
  });
  app = await startApp({ dataHome });
  await waitUntil(app, 'the library', () => document.querySelectorAll('[id^="video-container-"]').length === 3);
});
after(async () => {
  await app?.close();
});

const openSettings = async () => {
  await app.inPage(() => document.querySelector('button[title="Settings"]').click());
  await waitUntil(app, 'the settings dialog', () =>
    Boolean(document.querySelector('[role="dialog"][aria-label="設定"]')),
  );
};
const dialogText = (label) =>
  app.inPage((label) => document.querySelector(`[role="dialog"][aria-label="${label}"]`)?.innerText ?? null, label);
const shownIds = () =>
  app.inPage(() => [...document.querySelectorAll('[id^="video-container-"]')].map((el) => el.id.slice(16)).sort());
const sidebarText = () => app.inPage(() => document.querySelector('aside')?.innerText ?? '');

/** Types into the field found by `css`, replacing its text, as a user would. */
async function typeInto(css, text) {
  const field = await app.driver.findElement({ css });
  await field.clear();
  await field.sendKeys(text);
}

test('tool paths are checked in the window, and a valid ffmpeg path makes ffmpeg usable for the run', async () => {
  await openSettings();
  await clickText(app, 'FFmpeg / 外部プレーヤーPATH入力', 'button span');
  await typeInto('[data-exec-drop="ffmpeg"] input', '  /usr/bin/ffmpeg ');
  await typeInto('[data-exec-drop="externalPlayer"] input', '/nowhere/vlc');
  const blocks = await waitUntil(app, 'both checks', () => {
    const text = (marker) => document.querySelector(`[data-exec-drop="${marker}"]`).innerText;
    const done = /Valid/.test(text('ffmpeg')) && /Error/.test(text('externalPlayer'));
    return (
      done && {
        ffmpeg: text('ffmpeg'),
        player: text('externalPlayer'),
        flag: sessionStorage.getItem('rkp_ffmpegValid'),
      }
    );
  });
  assert.match(blocks.ffmpeg, /Detected: ffmpeg version /);
  assert.match(blocks.player, /Invalid path or file not found/);
  assert.equal(blocks.flag, '1');
  assert.equal(await app.inPage(() => localStorage.getItem('rkp_ffmpegPath')), '  /usr/bin/ffmpeg ');
  // Collapsed, the header shows a badge per path.
  await clickText(app, 'FFmpeg / 外部プレーヤーPATH入力', 'button span');
  assert.match(await dialogText('設定'), /FF ✓[\s\S]*EXT ✗/);
  await app.inPage(() =>
    document.querySelector('[role="dialog"][aria-label="設定"] button[aria-label="閉じる"]').click(),
  );
});

test('the library goes out with its bookmarks and comes back, on a new folder, through a path rule', async () => {
  const zip = join(app.dataHome, 'backup.zip');
  await app.inPage(
    (marks) => {
      localStorage.setItem('rkp_bookmarks_a', JSON.stringify(marks));
      localStorage.setItem('rkp_bookmarks_broken', '{not json');
    },
    [
      { id: 'bm_2', time: 30.5, thumbnail: picture },
      { id: 'bm_1', time: 12.25, thumbnail: picture },
    ],
  );
  await openSettings();
  await app.queueDialogAnswers([zip]);
  await clickText(app, 'ライブラリをエクスポート');
  const exported = await acceptAlert(app);
  assert.equal(
    exported,
    `エクスポート完了\n動画: 3\nタグ: 2\nプレイリスト: 1\nサムネ: 0\nブックマーク: 2\n出力先: ${zip}`,
  );
  const stamp = await waitUntil(
    app,
    'the last-export line',
    () => document.querySelector('[data-testid="last-export"]')?.innerText,
  );
  assert.match(stamp, /^最終エクスポート: 今日 \(\d{4}\/\d{1,2}\/\d{1,2}\)$/);

  // Wipe the library and move the media, as on another computer.
  await app.invoke('delete_videos', { videoIds: ['a', 'b', 'c'] });
  for (const tagId of ['t-live', 't-ann']) await app.invoke('delete_tag', { tagId });
  await app.invoke('delete_playlist', { playlistId: 'p1' });
  await app.inPage(() => localStorage.removeItem('rkp_bookmarks_a'));
  renameSync(media.old, media.now);

  await app.queueDialogAnswers([zip]);
  await clickText(app, 'ライブラリをインポート');
  await waitUntil(app, 'the import dialog', () =>
    Boolean(document.querySelector('[aria-label="ライブラリのインポート"]')),
  );
  const summary = await dialogText('ライブラリのインポート');
  assert.match(summary, new RegExp(`読み込み元\\n${zip}`));
  assert.match(summary, /動画: 3\s+タグ: 2\s+プレイリスト: 1/);
  await typeInto('[data-testid="path-rule"] input:first-of-type', media.old);
  await typeInto('[data-testid="path-rule"] input:nth-of-type(2)', media.now);
  const preview = await app.inPage(() => document.querySelector('[data-testid="rule-preview"]').innerText);
  assert.ok(
    preview.includes(`変更後: ${join(media.now, 'a.mp4')}`) || preview.includes(`変更後: ${media.now}`),
    preview,
  );
  await clickText(app, 'インポート実行');
  await waitUntil(app, 'the confirmation', () =>
    Boolean(document.querySelector('[aria-label="ライブラリを置き換える"]')),
  );
  await clickText(app, '置き換えて取り込む');
  const imported = await acceptAlert(app);
  assert.equal(
    imported,
    'インポート完了 (置き換え)\n動画: 3 件\nタグ: 2 件\nプレイリスト: 1 件\nサムネイル: 0 件\nブックマーク: 2 件',
  );

  assert.equal(await app.inPage(() => document.querySelector('[aria-label="ライブラリのインポート"]')), null);
  const videos = await app.invoke('get_videos');
  assert.deepEqual(videos.map((video) => [video.id, video.videoUrl, video.tags.map((tag) => tag.name).sort()]).sort(), [
    ['a', join(media.now, 'a.mp4'), ['Ann', 'Live']],
    ['b', join(media.now, 'b.mp4'), ['Live']],
    ['c', join(media.now, 'c.mp4'), []],
  ]);
  await app.inPage(() =>
    document.querySelector('[role="dialog"][aria-label="設定"] button[aria-label="閉じる"]').click(),
  );
  await waitUntil(app, 'the imported cards', () => document.querySelectorAll('[id^="video-container-"]').length === 3);
  assert.deepEqual(await shownIds(), ['a', 'b', 'c']);
  assert.match(await sidebarText(), /Genre[\s\S]*Live[\s\S]*People[\s\S]*Ann/);
  const [playlist] = await app.invoke('get_playlists');
  assert.equal(playlist.name, 'Favourites');
  assert.deepEqual(await app.invoke('get_playlist_videos', { playlistId: playlist.id }), ['b', 'a']);
  assert.deepEqual(await app.inPage(() => JSON.parse(localStorage.getItem('rkp_bookmarks_a'))), [
    { id: 'bm_1', time: 12.25, thumbnail: picture },
    { id: 'bm_2', time: 30.5, thumbnail: picture },
  ]);
  assert.equal(await app.inPage(() => localStorage.getItem('rkp_bookmarks_broken')), null);
});

test('tags go out to a CSV file and new ones come back in', async () => {
  const csv = join(app.dataHome, 'tags.csv');
  await openSettings();
  await app.queueDialogAnswers([csv]);
  await clickText(app, 'エクスポート');
  assert.equal(await acceptAlert(app), '2 件のタグをエクスポートしました');
  const written = readFileSync(csv, 'utf8');
  assert.equal(written.replace(/\r\n/g, '\n'), '\ufeffcategory,name\ngenre,Live\npeople,Ann\n');
  writeFileSync(csv, `${written}mood,Calm\n`);
  await app.queueDialogAnswers([[csv]]);
  await clickText(app, 'インポート');
  assert.equal(await acceptAlert(app), 'インポート完了: 追加 1 件 / スキップ 2 件');
  await waitUntil(app, 'the new category in the sidebar', () =>
    /Mood[\s\S]*Calm/.test(document.querySelector('aside').innerText),
  );
  await app.inPage(() =>
    document.querySelector('[role="dialog"][aria-label="設定"] button[aria-label="閉じる"]').click(),
  );
});

test('About shows the version and the notices of every package the app is built from', async () => {
  await openSettings();
  await clickText(app, 'About / オープンソースライセンス', 'button span');
  await waitUntil(app, 'the notices', () =>
    document.querySelector('[data-testid="licenses-text"]')?.textContent.startsWith('Reelkeep'),
  );
  assert.match(await dialogText('About'), /Reelkeep\nVersion 1\.0\.1\n/);
  // Megabytes of notices: only what is near the view is laid out, and scrolling reaches their end.
  const notices = await app.invoke('get_licenses_text');
  assert.ok(notices.length > 1_000_000);
  assert.ok(
    await app.inPage(() => document.querySelector('[data-testid="licenses-text"]').textContent.length < 100_000),
  );
  const lastLine = notices.trimEnd().split('\n').pop();
  await app.inPage(() => {
    const scroller = document.querySelector('[data-testid="licenses-text"]').parentElement;
    scroller.scrollTop = scroller.scrollHeight;
  });
  await waitUntil(
    app,
    'the last notice in view',
    (line) => {
      const scroller = document.querySelector('[data-testid="licenses-text"]').parentElement;
      scroller.scrollTop = scroller.scrollHeight; // the blocks measured on the way change the height
      return scroller.textContent.includes(line);
    },
    lastLine,
  );
  assert.match(notices, /^react \d/m);
  assert.match(notices, /^libsqlite3-0 /m);
  // Every Debian package behind a library the executable loads has its entry.
  const packages = new Set(packagesOfLibraries(libraryPaths(execFileSync('ldd', [appBinary], { encoding: 'utf8' }))));
  assert.ok(packages.size > 20);
  for (const name of packages) assert.match(notices, new RegExp(`^${name.replace(/[.+]/g, '\\$&')} `, 'm'), name);

  // A click inside the panel keeps it; the backdrop closes it and the settings dialog stays.
  await app.inPage(() => document.querySelector('[role="dialog"][aria-label="About"]').click());
  assert.ok(await dialogText('About'));
  await app.inPage(() => document.querySelector('[role="dialog"][aria-label="About"]').parentElement.click());
  assert.equal(await dialogText('About'), null);
  assert.ok(await dialogText('設定'));

  await clickText(app, 'プライバシーポリシー', 'button span');
  const policy = await dialogText('プライバシーポリシー');
  assert.match(policy, /版数:\s+第2版/);
  // The four header fields' values start at one column on screen, whatever the width of their labels;
  // measured once the dialog's entry animation, which scales it, has ended.
  const valueLefts = await waitUntil(app, 'the privacy policy at rest', () => {
    const dialog = document.querySelector('[role="dialog"][aria-label="プライバシーポリシー"]');
    const moving = document
      .getAnimations()
      .some((animation) => animation.playState === 'running' && animation.effect?.getTiming().iterations !== Infinity);
    if (!dialog || moving) return null;
    const text = dialog.querySelector('pre').firstChild;
    return ['許諾者:', 'ソフトウェア:', '版数:', '最終更新日:'].map((label) => {
      const at = text.data.indexOf(label) + label.length;
      const range = document.createRange();
      range.setStart(text, at + text.data.slice(at).search(/\S/));
      range.setEnd(text, range.startOffset + 1);
      return Math.round(range.getBoundingClientRect().left);
    });
  });
  assert.equal(new Set(valueLefts).size, 1, `value columns at ${valueLefts}`);
  await app.inPage(() =>
    document.querySelector('[role="dialog"][aria-label="プライバシーポリシー"] button[aria-label="閉じる"]').click(),
  );
  assert.equal(await dialogText('プライバシーポリシー'), null);
});

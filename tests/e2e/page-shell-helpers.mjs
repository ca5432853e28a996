// The seeded library and the page steps shared by the end-to-end tests of the page shell.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { appId, freshDataHome, seedWithRkInvoke, waitForState } from './harness.mjs';
import { waitUntil } from './page-helpers.mjs';

export const databaseOf = (dataHome) => join(dataHome, appId, 'reelkeep.db');

export const sql = (dataHome, script) =>
  execFileSync('sqlite3', [databaseOf(dataHome)], { input: script, encoding: 'utf8' });

export const quote = (text) => `'${String(text).replaceAll("'", "''")}'`;

/**
 * Media files on disk in two folders, their records, and tags, ratings and a playlist given through
 * the commands. Registration is not a command yet, so the records themselves are written with SQL.
 * The stamps differ only below the millisecond, which Date cannot tell apart.
 */
export function seededLibrary({ refuseDeleting } = {}) {
  const dataHome = freshDataHome();
  const alpha = join(dataHome, 'media', 'alpha');
  const beta = join(dataHome, 'media', 'beta');
  for (const folder of [alpha, beta]) mkdirSync(folder, { recursive: true });
  const items = [
    {
      id: 'v1',
      title: 'Beach day',
      path: join(alpha, 'beach-day.mp4'),
      created: '2024-05-01T10:00:00.000000001+00:00',
      duration: 300,
    },
    {
      id: 'v2',
      title: 'Beach night',
      path: join(alpha, 'beach-night.mp4'),
      created: '2024-05-01T10:00:00.000000002+00:00',
      duration: 120,
    },
    {
      id: 'v3',
      title: 'City walk',
      path: join(beta, 'city-walk.mp4'),
      created: '2024-05-01T10:00:00+00:00',
      duration: 600,
    },
    {
      id: 'v4',
      title: 'Album track',
      path: join(beta, 'track.mp3'),
      created: '2024-06-01T00:00:00+00:00',
      duration: 200,
      audio: true,
    },
    { id: 'v5', title: 'Zoo', path: join(beta, 'zoo.mp4'), created: '2023-01-01T00:00:00.5+00:00', duration: 60 },
  ];
  for (const item of items) writeFileSync(item.path, '');
  const seed = (cmd, args) => seedWithRkInvoke(dataHome, cmd, args);
  seed('get_playlists', {}); // makes the database and its schema
  sql(
    dataHome,
    items
      .map(
        (item) =>
          `INSERT INTO videos (id, title, duration, thumbnail_url, video_url, created_at, media_type)
           VALUES (${quote(item.id)}, ${quote(item.title)}, ${item.duration}, '', ${quote(item.path)},
                   ${quote(item.created)}, ${quote(item.audio ? 'audio' : 'video')});`,
      )
      .join('\n'),
  );
  const travel = seed('create_tag', { name: 'travel', category: 'trips' });
  const summer = seed('create_tag', { name: 'summer', category: 'seasons' });
  seed('create_tag', { name: 'winter', category: 'seasons' });
  for (const [videoId, tag] of [
    ['v1', travel],
    ['v2', travel],
    ['v1', summer],
    ['v5', summer],
  ]) {
    seed('add_tag_to_video', { videoId, tagId: tag.id });
  }
  for (const [videoId, rating] of [
    ['v1', 2],
    ['v2', 0],
    ['v3', -1],
    ['v5', 3],
  ]) {
    seed('update_video_rating', { videoId, rating });
  }
  const playlist = seed('create_playlist', { name: 'Road trip' });
  seed('add_video_to_playlist', { playlistId: playlist.id, videoId: 'v1' });
  seed('add_video_to_playlist', { playlistId: playlist.id, videoId: 'v4' });
  if (refuseDeleting) {
    sql(
      dataHome,
      `CREATE TRIGGER refuse_delete BEFORE DELETE ON videos WHEN old.id = ${quote(refuseDeleting)}
       BEGIN SELECT RAISE(ABORT, 'refused by test'); END;`,
    );
  }
  return { dataHome, alpha, beta, travel, summer, playlist };
}

/** Waits until the library has loaded and the answers that follow the start-up commands have gone out. */
export const startupDone = (app) =>
  waitUntil(app, 'the start-up sequence', () => {
    const sent = window.reelkeepTest.sentCommands();
    return sent.includes('get_playlist_counts') && sent.filter((c) => c === 'check_missing_paths').length >= 2 && sent;
  });

export const shownIds = (app) =>
  app.inPage(() =>
    [...document.querySelectorAll('[id^="video-container-"]')].map((el) => el.id.slice('video-container-'.length)),
  );

/** Waits until the cards shown are `expected`, in that order; fails showing the last ones seen. */
export async function expectShown(app, expected, what) {
  let shown;
  await waitForState(what, async () => {
    shown = await shownIds(app);
    return JSON.stringify(shown) === JSON.stringify(expected);
  }).catch(() => {});
  assert.deepEqual(shown, expected, what);
}

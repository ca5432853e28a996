// Seeds a library straight into the database file: rk-invoke makes the schema, sqlite3 the rows.
import { execFileSync } from 'node:child_process';
import { mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { appId, seedWithRkInvoke } from './harness.mjs';

export function databasePath(dataHome) {
  return join(dataHome, appId, 'reelkeep.db');
}

function sql(dataHome, script) {
  execFileSync('sqlite3', [databasePath(dataHome)], { input: script, encoding: 'utf8' });
}

const quote = (value) => (value === null ? 'NULL' : `'${String(value).replaceAll("'", "''")}'`);
const sqlValue = (value) =>
  typeof value === 'number' ? String(value) : typeof value === 'boolean' ? String(Number(value)) : quote(value);

// The record's fields by their keys, with their columns, as the core's field table names them.
const layoutFile = new URL('../../ui/src/lib/video-fields.json', import.meta.url);
const columnOf = new Map(
  JSON.parse(readFileSync(layoutFile, 'utf8'))
    .fields.filter((field) => field.column !== null)
    .map((field) => [field.key, field.column]),
);
const shortNames = { path: 'videoUrl', thumbnail: 'thumbnailUrl' };

/** One `videos` row: `video`'s fields by their record keys, `path` and `thumbnail` short for `videoUrl` and `thumbnailUrl`. */
function videoInsert(video, createdAt) {
  const fields = { duration: 60, thumbnailUrl: '', videoUrl: `/media/${video.id}.mp4`, createdAt };
  for (const [key, value] of Object.entries(video)) if (key !== 'tags') fields[shortNames[key] ?? key] = value;
  const columns = Object.keys(fields).map((key) => {
    if (!columnOf.has(key)) throw new Error(`A video record has no field "${key}"`);
    return columnOf.get(key);
  });
  return `INSERT INTO videos (${columns.join(', ')}) VALUES (${Object.values(fields).map(sqlValue).join(', ')});`;
}

/**
 * Rows of `videos`, each any of the record's fields by its key, and `tags`: its tag ids. `duration`,
 * `thumbnailUrl`, `videoUrl` and `createdAt` have defaults of their own.
 */
export function seedLibrary(dataHome, { videos = [], tags = [], playlists = [] }) {
  // Any quiet command makes the database and its schema.
  seedWithRkInvoke(dataHome, 'get_playlists', {});
  const lines = ['BEGIN;'];
  videos.forEach((video, at) => {
    const created = new Date(Date.UTC(2024, 0, 1, 0, 0, at)).toISOString().replace('Z', '+00:00');
    lines.push(videoInsert(video, created));
    for (const tagId of video.tags ?? [])
      lines.push(`INSERT INTO video_tags VALUES (${quote(video.id)}, ${quote(tagId)});`);
  });
  for (const tag of tags) {
    lines.push(
      `INSERT INTO tags (id, name, category) VALUES (${quote(tag.id)}, ${quote(tag.name)}, ${quote(tag.category)});`,
    );
  }
  for (const playlist of playlists) {
    lines.push(
      `INSERT INTO playlists VALUES (${quote(playlist.id)}, ${quote(playlist.name)}, '2024-01-01T00:00:00+00:00');`,
    );
    playlist.videoIds.forEach((videoId, position) =>
      lines.push(`INSERT INTO playlist_videos VALUES (${quote(playlist.id)}, ${quote(videoId)}, ${position});`),
    );
  }
  lines.push('COMMIT;');
  // Tags first: the links refer to them.
  const tagLines = lines.filter((line) => line.startsWith('INSERT INTO tags'));
  sql(
    dataHome,
    ['BEGIN;', ...tagLines, ...lines.filter((line) => !tagLines.includes(line) && line !== 'BEGIN;')].join('\n'),
  );
}

/**
 * `count` plain items made by the database itself, for the large-library runs: files under `folder`
 * (none on disk unless the caller makes them; see `makeManyFiles`), in subfolders of 1,000, all
 * sharing one `thumbnail` path.
 */
export function seedManyItems(dataHome, count, { folder = '/media/many', thumbnail = '' } = {}) {
  // Any quiet command makes the database and its schema.
  seedWithRkInvoke(dataHome, 'get_playlists', {});
  sql(
    dataHome,
    `WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ${count})
     INSERT INTO videos (id, title, duration, thumbnail_url, video_url, created_at, rating, resolution, file_size)
     SELECT printf('v%06d', i), printf('Item %06d', i), 30 + i % 5000, ${quote(thumbnail)},
            ${quote(folder)} || printf('/%03d/%06d.mp4', i / 1000, i),
            printf('2024-01-01T00:%02d:%02d+00:00', (i / 60) % 60, i % 60), i % 7 - 3, '1920x1080', 1048576 * (i % 900)
     FROM n;`,
  );
}

/** Empty files for the items `seedManyItems` made under `folder`, so that none of them is missing. */
export function makeManyFiles(count, folder) {
  for (let i = 1; i <= count; i++) {
    const sub = join(folder, String(Math.floor(i / 1000)).padStart(3, '0'));
    if (i === 1 || i % 1000 === 0) mkdirSync(sub, { recursive: true });
    writeFileSync(join(sub, `${String(i).padStart(6, '0')}.mp4`), '');
  }
}

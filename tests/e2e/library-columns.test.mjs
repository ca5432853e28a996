// The page loads the library in the core's compact columns: decoded, they must be the very records
// `get_videos` answers as JSON, key order included, whatever the texts hold.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { it } from 'node:test';
import { freshDataHome, startApp } from './harness.mjs';
import { databasePath, seedLibrary } from './library-seed.mjs';

const odd = 'Ünïcode 日本語 🎬 "quoted" back\\slash /slash\ttab\nline \u0001 \u2028';

it('gives the same records, in order, from the columns as from the JSON listing', async () => {
  const dataHome = freshDataHome();
  seedLibrary(dataHome, {
    tags: [
      { id: 't-odd', name: odd, category: 'ジャンル' },
      { id: 't-plain', name: 'Plain', category: '' },
      { id: 't-unused', name: 'Unused', category: 'c' },
    ],
    videos: [
      {
        id: 'a',
        title: odd,
        thumbnail: `/thumbs/${odd}.png`,
        path: `/média/${odd}/a.mp4`,
        resolution: '1920x1080',
        rating: 3,
        fileSize: 2 ** 40,
        tags: ['t-odd', 't-plain'],
      },
      { id: 'b', title: '', thumbnail: '', path: 'no-folder.mp4', rating: -3, tags: ['t-plain'] },
      { id: 'c', title: 'c', thumbnail: 'relative/thumb.png', path: '/', resolution: '', fileSize: 0, duration: 0 },
      { id: 'd "quoted" \\ id', title: 'd', path: '/média/d.mp3', tags: ['t-plain', 't-odd'] },
      // Thumbnails named by their record's id, as the app names its own.
      { id: 'e', title: 'e', thumbnail: '/data/thumbnails/e.webp', path: '/m/e.mp4' },
      { id: 'f', title: 'f', thumbnail: '/data/thumbnails/f', path: '/m/f.mp4' },
    ],
  });
  const changes = [
    "UPDATE videos SET media_type = 'audio', artist = 'Ärtist \"x\"', album = '', last_position = 83.458, needs_external_player = 1 WHERE id = 'd \"quoted\" \\ id';",
    "UPDATE videos SET artist = 'Ärtist \"x\"', album = 'Album', last_position = 12.0, custom_thumbnail = 1 WHERE id = 'a';",
    "UPDATE videos SET last_position = 1e300 WHERE id = 'e';",
    "UPDATE tags SET representative_thumbnail = '/cards/日本.webp' WHERE id = 't-odd';",
    // Bytes that are not UTF-8, as older imports may have stored them.
    "UPDATE videos SET title = CAST(x'636166e9' AS TEXT) WHERE id = 'c';",
  ];
  execFileSync('sqlite3', [databasePath(dataHome)], { input: changes.join('\n') });

  const app = await startApp({ dataHome });
  try {
    const { records, columns, same } = await app.inPage(async () => {
      const records = await window.reelkeepTest.invoke('get_videos', {});
      const columns = await window.reelkeepTest.loadLibrary();
      return { records, columns, same: JSON.stringify(records) === JSON.stringify(columns) };
    });
    assert.equal(records.length, 6);
    assert.deepEqual(columns, records);
    assert.ok(same, 'the same keys in the same order');
  } finally {
    await app.close();
  }
});

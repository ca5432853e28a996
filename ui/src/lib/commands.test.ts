import { readFileSync, writeFileSync } from 'node:fs';
import { afterEach, describe, expect, it } from 'vitest';
import * as commands from './commands';
import { commandSignatures } from './commands';
import { installFakeShell, removeFakeShell } from './fake-shell.test-util';

const namesFile = new URL('./command-names.json', import.meta.url);

afterEach(removeFakeShell);

describe('command table', () => {
  it('declares the 62 commands once each, snake_case names with camelCase keys', () => {
    const names = commandSignatures.map((c) => c.name);
    expect(new Set(names).size).toBe(62);
    expect(names.length).toBe(62);
    for (const { name, keys } of commandSignatures) {
      expect(name).toMatch(/^[a-z]+(_[a-z]+)*$/);
      for (const key of keys) expect(key).toMatch(/^[a-z][A-Za-z0-9]*$/);
    }
  });

  // The core's tests compare this file with the C++ command table.
  it('is mirrored in command-names.json (UPDATE_COMMAND_NAMES=1 rewrites it)', () => {
    const current = `${JSON.stringify(commandSignatures, null, 2)}\n`;
    if (process.env.UPDATE_COMMAND_NAMES === '1') writeFileSync(namesFile, current);
    expect(readFileSync(namesFile, 'utf8')).toBe(current);
  });

});

describe('wrappers', () => {
  it('send the positional values under their keys', async () => {
    const post = installFakeShell(async () => null);
    await commands.updateVideoRating('v1', -3);
    await commands.reorderPlaylistVideos('p1', ['c', 'a', 'b']);
    expect(post.mock.calls.map(([message]) => message)).toEqual([
      { cmd: 'update_video_rating', args: { videoId: 'v1', rating: -3 } },
      { cmd: 'reorder_playlist_videos', args: { playlistId: 'p1', videoIds: ['c', 'a', 'b'] } },
    ]);
  });

  it('leave out optional arguments given as undefined but pass null through', async () => {
    const post = installFakeShell(async () => 'thumbnails/v1.webp');
    await commands.saveFrameAsThumbnail('v1', 'UklGRg==');
    await commands.updateVideoMetadata('v1', null, undefined);
    expect(post.mock.calls.map(([message]) => message.args)).toEqual([
      { videoId: 'v1', base64Data: 'UklGRg==' },
      { videoId: 'v1', artist: null },
    ]);
  });

  it('reject with the core message string', async () => {
    installFakeShell(() => Promise.reject(new Error('タグ名は空にできません')));
    await expect(commands.renameTag('t1', ' ')).rejects.toBe('タグ名は空にできません');
  });
});

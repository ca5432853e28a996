import { readFileSync } from 'node:fs';
import { afterEach, describe, expect, it, vi } from 'vitest';
import * as commands from './commands';
import { commandSignatures, eventSignatures } from './commands';
import { video } from './library-fixture.test-util';
import { installFakeShell, removeFakeShell } from './fake-shell.test-util';

/** The core's command table and events as `rk-invoke --list` prints them (the core's tests keep it current). */
interface CoreListing {
  commands: { name: string; keys: string[]; mode: string; automation?: true }[];
  events: { name: string; keys: string[] }[];
}
const core = JSON.parse(readFileSync(new URL('./command-names.json', import.meta.url), 'utf8')) as CoreListing;

afterEach(removeFakeShell);

describe('the declaration', () => {
  it('names each command once, snake_case names with camelCase keys', () => {
    const names = commandSignatures.map((c) => c.name);
    expect(new Set(names).size).toBe(names.length);
    for (const { name, keys } of commandSignatures) {
      expect(name).toMatch(/^[a-z]+(_[a-z]+)*$/);
      for (const key of keys) expect(key).toMatch(/^[a-z][A-Za-z0-9]*$/);
    }
  });

  it("is the core's command table", () => {
    const byName = (a: { name: string }, b: { name: string }) => a.name.localeCompare(b.name);
    const coreRows = core.commands
      .map(({ name, keys, automation }) => (automation ? { name, keys, automation } : { name, keys }))
      .sort(byName);
    expect([...commandSignatures].sort(byName)).toEqual(coreRows);
  });

  it("mirrors the core's events with their payload keys", () => {
    expect(eventSignatures).toEqual(core.events);
  });
});

describe('the wrappers', () => {
  it('each send their own command', async () => {
    const post = installFakeShell(async () => null);
    const wrappers = Object.entries(commands).filter(
      ([exported, value]) => typeof value === 'function' && !/^on[A-Z]/.test(exported),
    ) as [string, () => Promise<unknown>][];
    const refusals = await Promise.all(
      wrappers.map(([, wrapper]) =>
        wrapper().then(
          () => undefined,
          (error: unknown) => error,
        ),
      ),
    );
    expect(refusals.filter(Boolean)).toEqual([]);
    // The records of the library are read through its columns' wrapper: two wrappers send get_videos.
    expect([...new Set(post.mock.calls.map(([message]) => message.cmd))].sort()).toEqual(
      commandSignatures.map((c) => c.name).sort(),
    );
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
    const post = installFakeShell(async () => null);
    await commands.dialogOpen('Choose', undefined, true);
    await commands.updateVideoMetadata('v1', null, undefined);
    expect(post.mock.calls.map(([message]) => message.args)).toEqual([
      { title: 'Choose', directory: true },
      { videoId: 'v1', artist: null },
    ]);
  });

  it('reject with the core message string', async () => {
    installFakeShell(() => Promise.reject(new Error('タグ名は空にできません')));
    await expect(commands.renameTag('t1', ' ')).rejects.toBe('タグ名は空にできません');
  });
});

describe('the library answer', () => {
  it('is read in slices, with other tasks running in between', async () => {
    const library = Array.from({ length: 10_000 }, (_, at) => video({ id: `v${at}`, title: `Item, "${at}" [x]` }));
    installFakeShell(async () => library);
    // A clock that runs fast, so that every piece of the answer overruns its slice on any machine.
    let now = 0;
    const clock = vi.spyOn(performance, 'now').mockImplementation(() => (now += 50));
    let ticks = 0;
    const ticker = setInterval(() => ticks++, 0);
    try {
      expect(await commands.getVideos()).toEqual(library);
    } finally {
      clearInterval(ticker);
      clock.mockRestore();
    }
    expect(ticks).toBeGreaterThan(5);
  });
});

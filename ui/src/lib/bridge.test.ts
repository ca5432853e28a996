import { afterEach, describe, expect, it, vi } from 'vitest';
import { invoke, listen } from './bridge';
import { installFakeShell, removeFakeShell } from './fake-shell.test-util';

const emit = (event: string, payload: unknown) =>
  (globalThis as unknown as { __reelkeepEmit: (e: string, p: unknown) => void }).__reelkeepEmit(event, payload);

afterEach(removeFakeShell);

describe('invoke', () => {
  it('posts the command and its arguments and resolves with the answer', async () => {
    const post = installFakeShell(async () => [{ id: 'a' }]);
    await expect(invoke('get_tags', { x: 1 })).resolves.toEqual([{ id: 'a' }]);
    expect(post).toHaveBeenCalledWith({ cmd: 'get_tags', args: { x: 1 } });
  });

  it('resolves null for commands that answer nothing', async () => {
    installFakeShell(async () => null);
    await expect(invoke('delete_tag', { tagId: 't' })).resolves.toBeNull();
  });

  it.each([
    ['an Error from WebKit', new Error('Query returned no rows')],
    ['a plain string', 'Query returned no rows'],
  ])('rejects with the plain message string when the shell rejects with %s', async (_, rejection) => {
    installFakeShell(() => Promise.reject(rejection));
    const failure = await invoke('rename_tag', {}).catch((e: unknown) => e);
    expect(failure).toBe('Query returned no rows');
  });

  it('rejects with a message naming the command outside the app window', async () => {
    const failure = await invoke('get_videos').catch((e: unknown) => e);
    expect(typeof failure).toBe('string');
    expect(failure).toContain('get_videos');
  });
});

describe('listen', () => {
  it('hands each payload to every subscriber of that event only', () => {
    const first = vi.fn();
    const second = vi.fn();
    const other = vi.fn();
    const stops = [listen('scan-progress', first), listen('scan-progress', second), listen('x', other)];
    emit('scan-progress', { current: 1 });
    expect(first).toHaveBeenCalledWith({ current: 1 });
    expect(second).toHaveBeenCalledWith({ current: 1 });
    expect(other).not.toHaveBeenCalled();
    stops.forEach((stop) => stop());
  });

  it('stops delivering after unlisten, also when unsubscribing during delivery', () => {
    const later = vi.fn();
    const stopSelf: () => void = listen('e', () => stopSelf());
    const stopLater = listen('e', later);
    emit('e', 1);
    emit('e', 2);
    expect(later).toHaveBeenCalledTimes(2);
    stopLater();
    emit('e', 3);
    expect(later).toHaveBeenCalledTimes(2);
  });

  it('keeps delivering to the others when one subscriber throws', () => {
    const error = vi.spyOn(console, 'error').mockImplementation(() => {});
    const after = vi.fn();
    const stops = [
      listen('e2', () => {
        throw new Error('boom');
      }),
      listen('e2', after),
    ];
    emit('e2', 'p');
    expect(after).toHaveBeenCalledWith('p');
    expect(error).toHaveBeenCalled();
    stops.forEach((stop) => stop());
    error.mockRestore();
  });
});

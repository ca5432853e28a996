import { vi } from 'vitest';
import type { Video } from './records';
import { encodeVideoColumns } from './video-columns.test-util';

/**
 * Installs a stand-in for the shell's message handler; `answer` decides each reply's value, which
 * reaches the page as JSON text like the shell's (a listing asked in columns, in the core's columns; null as no records).
 */
export function installFakeShell(answer: (message: { cmd: string; args: object }) => Promise<unknown>) {
  const postMessage = vi.fn(async (message: { cmd: string; args: object; form?: 'columns' }) => {
    const value = await answer(message);
    if (message.form === 'columns') return encodeVideoColumns((value ?? []) as Video[]);
    return JSON.stringify(value ?? null);
  });
  (globalThis as { webkit?: unknown }).webkit = { messageHandlers: { reelkeep: { postMessage } } };
  return postMessage;
}

export function removeFakeShell(): void {
  delete (globalThis as { webkit?: unknown }).webkit;
}

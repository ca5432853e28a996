import { vi } from 'vitest';

/**
 * Installs a stand-in for the shell's message handler; `answer` decides each reply's value, which
 * reaches the page as JSON text like the shell's.
 */
export function installFakeShell(answer: (message: { cmd: string; args: object }) => Promise<unknown>) {
  const postMessage = vi.fn(async (message: { cmd: string; args: object }) =>
    JSON.stringify((await answer(message)) ?? null),
  );
  (globalThis as { webkit?: unknown }).webkit = { messageHandlers: { reelkeep: { postMessage } } };
  return postMessage;
}

export function removeFakeShell(): void {
  delete (globalThis as { webkit?: unknown }).webkit;
}

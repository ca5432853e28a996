import { vi } from 'vitest';

/** Installs a stand-in for the shell's message handler; `answer` decides each reply. */
export function installFakeShell(answer: (message: { cmd: string; args: object }) => Promise<unknown>) {
  const postMessage = vi.fn(answer);
  (globalThis as { webkit?: unknown }).webkit = { messageHandlers: { reelkeep: { postMessage } } };
  return postMessage;
}

export function removeFakeShell(): void {
  delete (globalThis as { webkit?: unknown }).webkit;
}

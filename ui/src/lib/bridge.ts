// The page's only way to the core: commands go out through the shell's script message handler,
// events come back through a function the shell evaluates in the page.

type EventHandler = (payload: unknown) => void;

/** "columns": the library listing in the compact columns that lib/video-columns.ts decodes. */
export type AnswerForm = 'columns';

interface ShellMessage {
  cmd: string;
  args: object;
  form?: AnswerForm;
}

interface ShellMessageHandler {
  /** Resolves with the answer as JSON text. */
  postMessage(message: ShellMessage): Promise<string>;
}

interface BridgeGlobals {
  webkit?: { messageHandlers?: { reelkeep?: ShellMessageHandler } };
  __reelkeepEmit?: (event: string, payload: unknown) => void;
}

const globals = globalThis as BridgeGlobals;
const subscribers = new Map<string, Set<EventHandler>>();
type CommandObserver = (command: string, stage: 'sent' | 'answered') => void;
let commandObserver: CommandObserver | undefined;

/**
 * Test-only: automation mode watches every command name as it goes out, in sending order, and as its
 * answer arrives (before the page reads it).
 */
export function observeCommands(observer: CommandObserver | undefined): void {
  commandObserver = observer;
}

/**
 * Resolves with the command's JSON answer, read by `decode`, in `form` when given; rejects with the
 * core's message as a plain string.
 */
export async function invoke<T>(
  command: string,
  args: object = {},
  decode: (json: string) => T | Promise<T> = JSON.parse,
  form?: AnswerForm,
): Promise<T> {
  const handler = globals.webkit?.messageHandlers?.reelkeep;
  if (!handler) {
    throw `Command ${command} cannot be sent: the page is not running inside the Reelkeep window`;
  }
  commandObserver?.(command, 'sent');
  let answer: string;
  try {
    answer = await handler.postMessage(form ? { cmd: command, args, form } : { cmd: command, args });
  } catch (error) {
    throw messageOf(error);
  } finally {
    commandObserver?.(command, 'answered');
  }
  return decode(answer);
}

/** WebKit wraps the shell's rejection in an Error; callers only ever see the message text. */
export function messageOf(error: unknown): string {
  if (typeof error === 'string') return error;
  if (error !== null && typeof error === 'object' && 'message' in error) {
    return String((error as { message: unknown }).message);
  }
  return String(error);
}

/** Subscribes to a shell event; the returned function unsubscribes. */
export function listen<T>(event: string, handler: (payload: T) => void): () => void {
  let handlers = subscribers.get(event);
  if (!handlers) {
    handlers = new Set();
    subscribers.set(event, handlers);
  }
  const entry = handler as EventHandler;
  handlers.add(entry);
  return () => {
    handlers.delete(entry);
  };
}

function emit(event: string, payload: unknown): void {
  const handlers = subscribers.get(event);
  if (!handlers) return;
  // A copy, so that a handler may unsubscribe while the event is being delivered.
  for (const handler of [...handlers]) {
    try {
      handler(payload);
    } catch (error) {
      // One failing subscriber must not keep the event from the others.
      console.error(`Handler of event ${event} failed:`, error);
    }
  }
}

globals.__reelkeepEmit = emit;

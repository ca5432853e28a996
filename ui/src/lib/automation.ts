import { invoke, listen, observeCommands } from './bridge';
import { getVideos } from './commands';
import type { Video } from './records';
import { mediaUrl } from './media-url';
import { encodeWebp } from './webp';

interface AutomationGlobals {
  __reelkeepAutomation?: boolean;
  reelkeepTest?: {
    invoke: typeof invoke;
    listen: typeof listen;
    mediaUrl: typeof mediaUrl;
    encodeWebp: typeof encodeWebp;
    /** Names of the commands the page has sent since it loaded (or since the last clear), in order. */
    sentCommands: () => string[];
    clearSentCommands: () => void;
    /** When (performance.now()) the page last sent `command`. */
    sentAt: (command: string) => number | undefined;
    /** When (performance.now()) the last answer to `command` arrived, before the page read it. */
    answeredAt: (command: string) => number | undefined;
    /** The library as the page loads it: `get_videos` in the compact columns, decoded. */
    loadLibrary: () => Promise<Video[]>;
  };
}

/** End-to-end tests reach the bridge through window.reelkeepTest, present only under --automation. */
export function installAutomationHooks(): void {
  const globals = globalThis as AutomationGlobals;
  if (globals.__reelkeepAutomation !== true) return;
  const sent: string[] = [];
  const sentTimes = new Map<string, number>();
  const answered = new Map<string, number>();
  let sentByTest = false;
  observeCommands((command, stage) => {
    if (stage === 'answered') {
      answered.set(command, performance.now());
    } else {
      sentTimes.set(command, performance.now());
      if (!sentByTest) sent.push(command);
    }
  });
  // Commands the tests send themselves are not the page's: they stay out of the record.
  const sendAsTest = <T>(send: () => Promise<T>): Promise<T> => {
    sentByTest = true;
    try {
      return send();
    } finally {
      sentByTest = false;
    }
  };
  const testInvoke = <T>(command: string, args?: object): Promise<T> => sendAsTest(() => invoke<T>(command, args));
  globals.reelkeepTest = {
    invoke: testInvoke,
    listen,
    mediaUrl,
    encodeWebp,
    sentCommands: () => [...sent],
    clearSentCommands: () => {
      sent.length = 0;
    },
    sentAt: (command) => sentTimes.get(command),
    answeredAt: (command) => answered.get(command),
    loadLibrary: () => sendAsTest(getVideos),
  };
}

import { invoke, listen } from './bridge';
import { mediaUrl } from './media-url';
import { encodeWebp } from './webp';

interface AutomationGlobals {
  __reelkeepAutomation?: boolean;
  reelkeepTest?: {
    invoke: typeof invoke;
    listen: typeof listen;
    mediaUrl: typeof mediaUrl;
    encodeWebp: typeof encodeWebp;
  };
}

/** End-to-end tests reach the bridge through window.reelkeepTest, present only under --automation. */
export function installAutomationHooks(): void {
  const globals = globalThis as AutomationGlobals;
  if (globals.__reelkeepAutomation !== true) return;
  globals.reelkeepTest = { invoke, listen, mediaUrl, encodeWebp };
}

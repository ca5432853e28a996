// The check of the two tool paths: each field is checked 500 ms after its text last changed (the
// stored text at start, typing, a drop), and an answer counts only while the field still holds the
// text it was asked about, since a program started by an earlier check may end long after a later one.

import { removeSetting, writeSetting } from '../lib/settings';

export type ToolPathStatus = 'idle' | 'checking' | 'valid' | 'invalid';

export interface ToolPathState {
  status: ToolPathStatus;
  /** What the check answered (the program's first line, or the player's file name) while valid. */
  detected: string | null;
}

export const idleToolPath: ToolPathState = { status: 'idle', detected: null };

export const toolPathDelayMs = 500;

export interface ToolPathChecker {
  /** The field's text changed; the check runs once the text has rested for 500 ms. */
  changed(text: string): void;
  /** Drops a pending check; answers still on their way are applied as they come. */
  dispose(): void;
}

/**
 * One field's checker. `check` gets the trimmed text and answers the detected text or rejects;
 * `apply` receives each new state. A blank text goes back to idle without a check.
 */
export function toolPathChecker(
  check: (trimmedPath: string) => Promise<string>,
  failureLog: string,
  apply: (state: ToolPathState) => void,
): ToolPathChecker {
  let text = '';
  let timer: ReturnType<typeof setTimeout> | undefined;

  async function run() {
    timer = undefined;
    const sent = text.trim();
    if (sent === '') {
      apply(idleToolPath);
      return;
    }
    apply({ status: 'checking', detected: null });
    let answer: ToolPathState;
    try {
      answer = { status: 'valid', detected: await check(sent) };
    } catch (error) {
      console.error(failureLog, error);
      answer = { status: 'invalid', detected: null };
    }
    if (text.trim() === sent) apply(answer);
  }

  return {
    changed(next) {
      text = next;
      clearTimeout(timer);
      timer = setTimeout(() => void run(), toolPathDelayMs);
    },
    dispose() {
      clearTimeout(timer);
      timer = undefined;
    },
  };
}

/**
 * ffmpeg is usable only while its current path has checked valid in this run: the session flag
 * follows every change of the ffmpeg field's status.
 */
export function storeFfmpegValidity(status: ToolPathStatus, session: Storage = sessionStorage): void {
  if (status === 'valid') writeSetting('ffmpegValid', '1', session);
  else removeSetting('ffmpegValid', session);
}

// The page's one message box, and the one way a failure reaches the user through it.

import { messageOf } from './bridge';

/** The web view's alert: the shell draws it as a dialog of its own, and the page waits on it. */
export function showMessage(text: string): void {
  window.alert(text);
}

/** How a failure reads: what failed, then the core's message after ": "; or a wording of its own. */
export type FailureWording = string | ((message: string) => string);

/** For errors whose message is already written for the user. */
export const messageAlone: FailureWording = (message) => message;

function failureText(wording: FailureWording, error: unknown): string {
  const message = messageOf(error);
  return typeof wording === 'string' ? `${wording}: ${message}` : wording(message);
}

export interface FailureReport {
  /**
   * The console's line before the error. When absent: for a "what failed" wording, that wording with
   * its ": ", the alert's prefix; for a wording of its own, no console line.
   */
  log?: string;
  /** The message box, for code that takes it as a parameter so that tests can stand in for it. */
  show?: (text: string) => void;
}

/** The console keeps the error itself; then the message box tells the user. */
export function reportFailure(
  wording: FailureWording,
  error: unknown,
  { log, show = showMessage }: FailureReport = {},
): void {
  const text = failureText(wording, error);
  const line = log ?? (typeof wording === 'string' ? `${wording}: ` : undefined);
  if (line !== undefined) console.error(line, error);
  show(text);
}

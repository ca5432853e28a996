// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from 'vitest';
import { messageAlone, reportFailure, type FailureReport, type FailureWording } from './message-box';

describe('a reported failure', () => {
  afterEach(() => vi.unstubAllGlobals());

  it.each<[string, FailureWording, unknown, FailureReport['log'], string, string | undefined]>([
    [
      'what failed, then the core message',
      'タグの削除に失敗しました',
      'no such tag',
      undefined,
      'タグの削除に失敗しました: no such tag',
      'タグの削除に失敗しました: ',
    ],
    [
      'an Error object by its message',
      'インポートに失敗しました',
      new Error('bad zip'),
      'Library import failed:',
      'インポートに失敗しました: bad zip',
      'Library import failed:',
    ],
    [
      'a wording of its own',
      (m) => `フォルダの読み込みに失敗しました。\n${m}`,
      'gone',
      'list failed',
      'フォルダの読み込みに失敗しました。\ngone',
      'list failed',
    ],
    [
      'a message already written for the user',
      messageAlone,
      'クリップボードに画像がありません',
      undefined,
      'クリップボードに画像がありません',
      undefined,
    ],
  ])('%s', (_, wording, error, log, shown, logged) => {
    const events: string[] = [];
    vi.spyOn(console, 'error').mockImplementation((line: string) => void events.push(`console ${line}`));
    vi.stubGlobal('alert', (text: string) => events.push(`alert ${text}`));
    reportFailure(wording, error, { log });
    // The console first: the message box holds the page until it is closed.
    expect(events).toEqual([...(logged === undefined ? [] : [`console ${logged}`]), `alert ${shown}`]);
  });

  it('goes to the message box it is given instead of the window', () => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
    const alert = vi.fn();
    vi.stubGlobal('alert', alert);
    const shown: string[] = [];
    reportFailure('再連携に失敗しました', 'denied', { show: (text) => shown.push(text) });
    expect([shown, alert.mock.calls]).toEqual([['再連携に失敗しました: denied'], []]);
  });
});

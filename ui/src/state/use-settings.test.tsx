// @vitest-environment jsdom
import { act } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { installFakeShell, removeFakeShell } from '../lib/fake-shell.test-util';
import { useSettings, type Settings } from './use-settings';

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

/** Answers each check when the test says so, so that answers can arrive in any order. */
function pendingChecks() {
  const waiting: { cmd: string; path: string; settle: (answer: unknown, failed?: boolean) => void }[] = [];
  const post = installFakeShell(
    ({ cmd, args }) =>
      new Promise((resolve, reject) => {
        const path = (args as { path?: string }).path ?? '';
        waiting.push({ cmd, path, settle: (answer, failed) => (failed ? reject(answer) : resolve(answer)) });
      }),
  );
  const take = (cmd: string, path: string) => {
    const at = waiting.findIndex((check) => check.cmd === cmd && check.path === path);
    if (at < 0) throw new Error(`no ${cmd} for ${path}: ${JSON.stringify(waiting.map((w) => [w.cmd, w.path]))}`);
    return waiting.splice(at, 1)[0]!;
  };
  return { post, take, waiting };
}

let root: Root;
let settings: Settings;

function Probe() {
  settings = useSettings();
  return null;
}

function mount() {
  root = createRoot(document.createElement('div'));
  act(() => root.render(<Probe />));
}

const elapse = (ms: number) => act(() => vi.advanceTimersByTimeAsync(ms));
const flag = () => sessionStorage.getItem('rkp_ffmpegValid');

beforeEach(() => {
  vi.useFakeTimers();
  localStorage.clear();
  sessionStorage.clear();
  vi.spyOn(console, 'error').mockImplementation(() => {});
});

afterEach(() => {
  act(() => root.unmount());
  removeFakeShell();
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe('tool-path checks', () => {
  it('check the stored ffmpeg path 500 ms after start, trimmed, and set the session flag only once it is valid', async () => {
    localStorage.setItem('rkp_ffmpegPath', '  /usr/bin/ffmpeg ');
    sessionStorage.setItem('rkp_ffmpegValid', '1'); // a flag left over counts for nothing
    const checks = pendingChecks();
    mount();
    expect(flag()).toBeNull();
    expect(settings.ffmpegStatus).toBe('idle');
    await elapse(499);
    expect(checks.waiting).toEqual([]);
    await elapse(1);
    expect(settings.ffmpegStatus).toBe('checking');
    checks.take('validate_ffmpeg_path', '/usr/bin/ffmpeg').settle('ffmpeg version 5.1.6');
    await elapse(0);
    expect(settings.ffmpegCheck).toEqual({ status: 'valid', detected: 'ffmpeg version 5.1.6' });
    expect(flag()).toBe('1');
    // No external player path: nothing to check.
    expect(checks.post.mock.calls.map(([message]) => message.cmd)).toEqual(['validate_ffmpeg_path']);
  });

  it('keep the last status and the flag while an edit rests, then drop the flag until the new answer', async () => {
    localStorage.setItem('rkp_ffmpegPath', '/a/ffmpeg');
    const checks = pendingChecks();
    mount();
    await elapse(500);
    checks.take('validate_ffmpeg_path', '/a/ffmpeg').settle('one');
    await elapse(0);
    act(() => settings.changeFfmpegPath('/b/ffmpe'));
    await elapse(300);
    act(() => settings.changeFfmpegPath('/b/ffmpeg'));
    expect(localStorage.getItem('rkp_ffmpegPath')).toBe('/b/ffmpeg');
    await elapse(499);
    expect([settings.ffmpegStatus, flag()]).toEqual(['valid', '1']);
    expect(checks.waiting).toEqual([]);
    await elapse(1);
    expect([settings.ffmpegStatus, flag()]).toEqual(['checking', null]);
    checks.take('validate_ffmpeg_path', '/b/ffmpeg').settle('no such file (os error 2)', true);
    await elapse(0);
    expect([settings.ffmpegStatus, settings.ffmpegCheck.detected, flag()]).toEqual(['invalid', null, null]);
    expect(console.error).toHaveBeenCalledWith('FFmpeg validation failed:', 'no such file (os error 2)');
  });

  it('apply only the answer for the text the field still holds', async () => {
    const checks = pendingChecks();
    mount();
    act(() => settings.changeFfmpegPath('/slow/ffmpeg'));
    await elapse(500);
    act(() => settings.changeFfmpegPath('/fast/ffmpeg'));
    await elapse(500);
    checks.take('validate_ffmpeg_path', '/fast/ffmpeg').settle('fast', true);
    await elapse(0);
    checks.take('validate_ffmpeg_path', '/slow/ffmpeg').settle('slow');
    await elapse(0);
    expect([settings.ffmpegStatus, flag()]).toEqual(['invalid', null]);
  });

  it('remove a blank path at once and go idle without a check', async () => {
    localStorage.setItem('rkp_externalPlayerPath', '/usr/bin/vlc');
    const checks = pendingChecks();
    mount();
    await elapse(500);
    checks.take('validate_external_player_path', '/usr/bin/vlc').settle('vlc');
    await elapse(0);
    expect(settings.externalPlayerCheck).toEqual({ status: 'valid', detected: 'vlc' });
    act(() => settings.changeExternalPlayerPath('   '));
    expect(settings.externalPlayerPath).toBe('   ');
    expect(localStorage.getItem('rkp_externalPlayerPath')).toBeNull();
    await elapse(500);
    expect(settings.externalPlayerCheck).toEqual({ status: 'idle', detected: null });
    expect(checks.waiting).toEqual([]);
  });
});

describe('About', () => {
  it('fetch the notices once per run, and again at the next opening after a failure', async () => {
    let fail = true;
    const post = installFakeShell(async ({ cmd }) => {
      if (cmd !== 'get_licenses_text') return '';
      if (fail) throw 'poisoned';
      return 'Reelkeep\nnotices';
    });
    mount();
    await act(() => settings.openAbout());
    expect([settings.aboutOpen, settings.licensesText]).toEqual([true, '']);
    expect(console.error).toHaveBeenCalledWith('Failed to load licenses:', 'poisoned');
    fail = false;
    act(() => settings.closeAbout());
    await act(() => settings.openAbout());
    act(() => settings.closeAbout());
    await act(() => settings.openAbout());
    expect(settings.licensesText).toBe('Reelkeep\nnotices');
    expect(post.mock.calls.filter(([message]) => message.cmd === 'get_licenses_text')).toHaveLength(2);
  });
});

// @vitest-environment jsdom
import { act } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { installFakeShell, removeFakeShell } from '../lib/fake-shell.test-util';
import { mountTestRoot, settle } from '../lib/test-root.test-util';
import type { Video } from '../lib/records';
import { video } from '../lib/library-fixture.test-util';
import { PlayerInfoPanel, type PlayerInfoPanelProps } from './PlayerInfoPanel';

const playlist = (id: string, name: string) => ({ id, name, createdAt: '2024-01-01T00:00:00+00:00' });

describe('PlayerInfoPanel', () => {
  let mounted: ReturnType<typeof mountTestRoot>;
  let answers: Record<string, (args: Record<string, unknown>) => unknown>;
  beforeEach(() => {
    answers = { check_duplicates: () => [], get_video_playlists: () => [] };
    installFakeShell(async ({ cmd, args }) => answers[cmd]?.(args as Record<string, unknown>) ?? null);
    mounted = mountTestRoot();
  });
  afterEach(() => {
    mounted.unmount();
    removeFakeShell();
    vi.restoreAllMocks();
  });

  const draw = (item: Video, overrides: Partial<PlayerInfoPanelProps> = {}) =>
    mounted.draw(PlayerInfoPanel, {
      video: item,
      playlists: [],
      onRename: () => {},
      prepareRename: async () => {},
      onUpdateRating: () => {},
      onRemoveTag: () => {},
      onAddToPlaylist: () => {},
      onRemoveFromPlaylist: () => {},
      onRelink: () => {},
      ...overrides,
    });
  const find = <T extends Element = HTMLElement>(css: string) => mounted.container.querySelector(css) as T;
  const type = (field: HTMLInputElement, text: string) =>
    act(() => {
      Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value')?.set?.call(field, text);
      field.dispatchEvent(new Event('input', { bubbles: true }));
    });
  const press = (field: Element, key: string) =>
    act(() => field.dispatchEvent(new KeyboardEvent('keydown', { key, bubbles: true })));

  it('renames with the trimmed title only after the position is saved, and never to a blank title', async () => {
    const steps: string[] = [];
    draw(video({ id: 'a', title: 'Old' }), {
      prepareRename: async () => void steps.push('prepared'),
      onRename: (id, name) => void steps.push(`rename ${id} ${name}`),
    });
    act(() => find<HTMLButtonElement>('[data-testid="edit-title"]').click());
    type(find('[data-testid="title-field"]'), '   ');
    press(find('[data-testid="title-field"]'), 'Enter');
    await settle();
    expect([steps, find('[data-testid="title-field"]') !== null]).toEqual([[], true]);
    type(find('[data-testid="title-field"]'), '  New name ');
    press(find('[data-testid="title-field"]'), 'Enter');
    await settle();
    expect(steps).toEqual(['prepared', 'rename a New name']);
    expect(find('[data-testid="player-title"]').textContent).toBe('Old');
  });

  it('Escape closes the editor and sets the draft back', async () => {
    draw(video({ id: 'a', title: 'Old' }));
    act(() => find<HTMLButtonElement>('[data-testid="edit-title"]').click());
    type(find('[data-testid="title-field"]'), 'Other');
    press(find('[data-testid="title-field"]'), 'Escape');
    act(() => find<HTMLButtonElement>('[data-testid="edit-title"]').click());
    expect(find<HTMLInputElement>('[data-testid="title-field"]').value).toBe('Old');
  });

  it.each([
    [3, true, false, 'rating-down', 2, '+3'],
    [-1, false, false, 'rating-up', 0, '-1'],
    [-3, false, true, 'rating-up', -2, '-3'],
  ])(
    'rating %i: up disabled %s, down disabled %s; %s gives %i; the badge reads %s',
    (rating, upOff, downOff, click, next, badge) => {
      const onUpdateRating = vi.fn();
      draw(video({ id: 'a', rating }), { onUpdateRating });
      expect([
        find<HTMLButtonElement>('[data-testid="rating-up"]').disabled,
        find<HTMLButtonElement>('[data-testid="rating-down"]').disabled,
      ]).toEqual([upOff, downOff]);
      expect(find('[data-testid="rating-badge"]').textContent).toBe(badge);
      act(() => find<HTMLButtonElement>(`[data-testid="${click}"]`).click());
      expect(onUpdateRating).toHaveBeenCalledWith('a', next);
    },
  );

  it('lists possible duplicates of the open item, never those of an item left before the answer came', async () => {
    let answerA: (value: unknown) => void = () => {};
    answers.check_duplicates = ({ videoId }) =>
      videoId === 'a'
        ? new Promise((resolve) => (answerA = resolve))
        : [{ existingId: 'c', existingTitle: 'Copy', duration: 60, fileSize: 1 }];
    draw(video({ id: 'a' }));
    draw(video({ id: 'b' }));
    await settle();
    answerA([{ existingId: 'x', existingTitle: 'Stale', duration: 60, fileSize: 1 }]);
    await settle();
    expect(find('[data-testid="duplicate-notice"]').textContent).toBe(
      '重複の可能性を検出:「Copy」（同じ尺・ファイルサイズ）',
    );
  });

  it('lists playlists by name with numbers by value, and changes membership at once', async () => {
    draw(video({ id: 'a' }));
    expect(find('[data-testid="player-playlists"]')).toBeNull();
    answers.get_video_playlists = () => ['p10'];
    const onAddToPlaylist = vi.fn();
    const onRemoveFromPlaylist = vi.fn();
    draw(video({ id: 'b' }), {
      playlists: [playlist('p10', '10'), playlist('p9', '9')],
      onAddToPlaylist,
      onRemoveFromPlaylist,
    });
    await settle();
    act(() => find<HTMLButtonElement>('[data-testid="player-playlists"] button').click());
    const rows = () => [...mounted.container.querySelectorAll('[data-playlist-row]')].map((row) => row.textContent);
    expect(rows()).toEqual(['9 Add', '10 Remove']);
    act(() => find<HTMLButtonElement>('[data-playlist-row="p9"] button').click());
    act(() => find<HTMLButtonElement>('[data-playlist-row="p10"] button').click());
    expect(rows()).toEqual(['9 Remove', '10 Add']);
    expect([onAddToPlaylist.mock.calls, onRemoveFromPlaylist.mock.calls]).toEqual([[['p9', 'b']], [['p10', 'b']]]);
  });
});

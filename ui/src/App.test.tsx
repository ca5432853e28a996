// @vitest-environment jsdom
import { StrictMode, act } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { App } from './App';
import { installFakeShell, removeFakeShell } from './lib/fake-shell.test-util';
import { settle, settleUntil } from './lib/test-root.test-util';
import { tag, video } from './lib/library-fixture.test-util';
import type { SidebarProps } from './library/sidebar/Sidebar';
import type { VideosViewProps } from './library/videos/VideosView';

// The real views need layout (virtual lists, drag sensors) that jsdom lacks; these stand-ins
// offer the same callbacks, so the root view's navigation can be driven here.
const shownVideosView = vi.hoisted(() => ({ props: null as VideosViewProps | null }));
vi.mock('./library/videos/VideosView', () => ({
  VideosView: (props: VideosViewProps) => {
    shownVideosView.props = props;
    return (
      <ul>
        {props.lists.currentList.map((item) => (
          <li key={item.id} id={`video-container-${item.id}`} onClick={() => void props.navigation.openMedia(item)}>
            {item.title}
          </li>
        ))}
      </ul>
    );
  },
}));
vi.mock('./library/sidebar/Sidebar', () => ({
  Sidebar: (props: SidebarProps) => (
    <aside data-library-loading={props.library.libraryLoading}>
      {props.playlists.playlists.map((playlist) => (
        <button
          key={playlist.id}
          type="button"
          data-playlist={playlist.id}
          onClick={() => props.navigation.selectPlaylist(playlist.id)}
        >
          {playlist.name}
        </button>
      ))}
      <button type="button" data-view="categories" onClick={() => props.navigation.navigateTo('categories')}>
        Categories
      </button>
      <button type="button" data-view="folders" onClick={() => props.navigation.navigateTo('folders')}>
        Folders
      </button>
    </aside>
  ),
}));

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

const library = [video({ id: 'a', tags: [tag('x')] }), video({ id: 'b' })];

function answers(overrides: Record<string, (args: Record<string, unknown>) => unknown> = {}) {
  const table: Record<string, (args: Record<string, unknown>) => unknown> = {
    set_window_theme: () => null,
    check_missing_paths: () => ({ missing_video_ids: [], missing_folder_paths: [] }),
    get_videos: () => library,
    get_tags: () => [tag('x')],
    get_playlists: () => [],
    get_playlist_counts: () => ({}),
    get_folder_thumbnails: () => ({}),
    take_startup_warnings: () => [],
    path_exists: () => true,
    get_playlist_videos: () => ['b'],
    validate_ffmpeg_path: () => 'ffmpeg version 5',
    validate_external_player_path: () => 'player',
    get_video_position: () => 0,
    ...overrides,
  };
  return async ({ cmd, args }: { cmd: string; args: object }) => {
    const answer = table[cmd];
    if (!answer) throw new Error(`Command ${cmd} not found`);
    return answer(args as Record<string, unknown>);
  };
}

// The library is read and sorted a slice at a time.
const libraryShown = () => document.querySelector('[id^="video-container-"]') !== null;

/** Clicks the element once it is drawn. */
const click = async (selector: string) => {
  await settleUntil(() => document.querySelector(selector) !== null);
  act(() => (document.querySelector(selector) as HTMLElement).click());
  await settle();
};

let container: HTMLDivElement;
let root: Root;

beforeEach(() => {
  localStorage.clear();
  sessionStorage.clear();
  window.history.replaceState(null, '', '/');
  container = document.createElement('div');
  document.body.append(container);
  root = createRoot(container);
  // Objects jsdom lacks that the views use.
  vi.stubGlobal(
    'ResizeObserver',
    class {
      observe() {}
      unobserve() {}
      disconnect() {}
    },
  );
  vi.stubGlobal(
    'IntersectionObserver',
    class {
      observe() {}
      unobserve() {}
      disconnect() {}
    },
  );
  window.HTMLElement.prototype.scrollIntoView = () => {};
});

afterEach(() => {
  act(() => root.unmount());
  vi.useRealTimers();
  container.remove();
  removeFakeShell();
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

const sent = (post: ReturnType<typeof installFakeShell>) => post.mock.calls.map(([message]) => message.cmd);

describe('start-up sequence', () => {
  it('sends each start-up command once, in their fixed order, also under a development double mount', async () => {
    const post = installFakeShell(answers());
    act(() =>
      root.render(
        <StrictMode>
          <App />
        </StrictMode>,
      ),
    );
    await settleUntil(libraryShown);
    // The check after the load waits for the cards' frame.
    await settleUntil(() => sent(post).length >= 9);
    expect(sent(post).slice(0, 7)).toEqual([
      'set_window_theme',
      'check_missing_paths',
      'get_videos',
      'get_tags',
      'get_playlists',
      'get_folder_thumbnails',
      'take_startup_warnings',
    ]);
    const later = sent(post).slice(7);
    expect(later.sort()).toEqual(['check_missing_paths', 'get_playlist_counts']);
    expect(post.mock.calls[0]?.[0].args).toEqual({ theme: 'dark' });
  });

  it('validates the stored tool paths half a second later', async () => {
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] });
    localStorage.setItem('rkp_ffmpegPath', ' /usr/bin/ffmpeg ');
    const post = installFakeShell(answers());
    act(() => root.render(<App />));
    await act(() => vi.advanceTimersByTimeAsync(100));
    expect(sent(post)).not.toContain('validate_ffmpeg_path');
    await act(() => vi.advanceTimersByTimeAsync(500));
    const validation = post.mock.calls.find(([message]) => message.cmd === 'validate_ffmpeg_path');
    expect(validation?.[0].args).toEqual({ path: '/usr/bin/ffmpeg' });
    expect(sent(post)).not.toContain('validate_external_player_path');
    expect(sessionStorage.getItem('rkp_ffmpegValid')).toBe('1');
  });

  it('stores the continuation mode at once, a value that is no mode as "sequential"', async () => {
    localStorage.setItem('rkp_autoPlayMode', 'shuffle');
    installFakeShell(answers());
    act(() => root.render(<App />));
    await settle();
    expect(localStorage.getItem('rkp_autoPlayMode')).toBe('sequential');
  });

  it('applies the stored theme as it stands and records the view in the history state', async () => {
    localStorage.setItem('rkp_theme', 'sepia');
    const post = installFakeShell(answers());
    act(() => root.render(<App />));
    await settle();
    expect(document.documentElement.getAttribute('data-theme')).toBe('sepia');
    expect(post.mock.calls[0]?.[0]).toEqual({ cmd: 'set_window_theme', args: { theme: 'sepia' } });
    expect(window.history.state).toEqual({ view: 'videos' });
    expect(localStorage.getItem('rkp_mediaTypeView')).toBe('video');
    expect(localStorage.getItem('rkp_thumbnailSize')).toBe('medium');
  });
});

describe('a setting that full storage refuses', () => {
  it('still takes effect for the run, and the page stays', async () => {
    installFakeShell(answers());
    act(() => root.render(<App />));
    await settle();
    vi.spyOn(console, 'error').mockImplementation(() => {});
    vi.spyOn(Storage.prototype, 'setItem').mockImplementation(() => {
      throw new DOMException('quota exceeded', 'QuotaExceededError');
    });
    // The refusal is thrown out of the click, as an error the window reports.
    const reported: string[] = [];
    const report = (event: ErrorEvent) => {
      event.preventDefault();
      reported.push(event.error?.name);
    };
    window.addEventListener('error', report);
    const sizeButton = (label: string) =>
      [...document.querySelectorAll('header button')].find((b) => b.textContent === label);
    act(() => (sizeButton('L') as HTMLButtonElement).click());
    await settle();
    window.removeEventListener('error', report);
    expect([
      sizeButton('L')?.className.includes('bg-accent'),
      localStorage.getItem('rkp_thumbnailSize'),
      reported,
    ]).toEqual([true, 'medium', ['QuotaExceededError']]);
  });
});

describe('start-up warnings', () => {
  it('shows the warnings once, with their line breaks, until they are acknowledged', async () => {
    installFakeShell(answers({ take_startup_warnings: () => ['first line\nsecond line', 'another'] }));
    act(() => root.render(<App />));
    await settleUntil(() => document.querySelector('[data-testid="startup-warnings"]') !== null);
    const dialog = document.querySelector('[data-testid="startup-warnings"]');
    expect(dialog?.textContent).toContain('起動時の警告');
    expect(dialog?.textContent).toContain('アプリは起動していますが、注意事項があります。');
    const paragraphs = [...document.querySelectorAll('[data-testid="startup-warning"]')].map((p) => p.textContent);
    expect(paragraphs).toEqual(['first line\nsecond line', 'another']);
    const button = [...dialog!.querySelectorAll('button')].find((b) => b.textContent === '了解')!;
    expect(document.activeElement).toBe(button);
    act(() => button.click());
    expect(document.querySelector('[data-testid="startup-warnings"]')).toBeNull();
  });

  it('shows nothing for an empty answer or a failure', async () => {
    vi.spyOn(console, 'warn').mockImplementation(() => {});
    const post = installFakeShell(
      answers({
        take_startup_warnings: () => {
          throw new Error('poisoned');
        },
      }),
    );
    act(() => root.render(<App />));
    await settleUntil(() => sent(post).includes('take_startup_warnings'));
    await settle();
    expect(document.querySelector('[data-testid="startup-warnings"]')).toBeNull();
  });
});

describe('web view context menu', () => {
  it('is suppressed everywhere on the page', async () => {
    installFakeShell(answers());
    act(() => root.render(<App />));
    await settle();
    const event = new MouseEvent('contextmenu', { bubbles: true, cancelable: true });
    document.body.dispatchEvent(event);
    expect(event.defaultPrevented).toBe(true);
    expect(document.querySelector('[data-testid="item-context-menu"]')).toBeNull();
  });
});

describe('history-driven navigation', () => {
  const playerTitle = () => document.querySelector('[data-testid="player-title"]')?.textContent ?? null;
  const shown = () => [...document.querySelectorAll('[id^="video-container-"]')].map((el) => el.id.slice(16));
  /** Goes back one entry; the history moves a turn of the event loop later. */
  const back = async () => {
    const from = window.history.state;
    window.history.back();
    await settleUntil(() => window.history.state !== from);
  };

  it('opening an item pushes one entry; the same item again pushes none; back closes the player', async () => {
    installFakeShell(answers());
    act(() => root.render(<App />));
    await settleUntil(libraryShown);
    const before = window.history.length;
    await click('#video-container-a');
    await settleUntil(() => playerTitle() !== null);
    expect(playerTitle()).toBe('a');
    expect(window.history.state).toEqual({ view: 'videos', videoId: 'a' });
    expect(window.location.hash).toBe('#video-a');
    expect(window.history.length).toBe(before + 1);
    await back();
    await settleUntil(() => playerTitle() === null);
    expect(playerTitle()).toBeNull();
    expect(window.history.state).toEqual({ view: 'videos' });
  });

  it('an entry naming an item no longer in the library closes the player instead', async () => {
    installFakeShell(answers());
    act(() => root.render(<App />));
    await settleUntil(libraryShown);
    await click('#video-container-a');
    await settleUntil(() => playerTitle() !== null);
    act(() => {
      window.dispatchEvent(new PopStateEvent('popstate', { state: { view: 'videos', videoId: 'gone' } }));
    });
    expect(playerTitle()).toBeNull();
  });

  /** Starts the app with its library held back, and goes back onto an entry that names item b. */
  const backOntoItemWhileLoading = async () => {
    let answerLibrary: (videos: typeof library) => void = () => {};
    const post = installFakeShell(answers({ get_videos: () => new Promise((resolve) => (answerLibrary = resolve)) }));
    act(() => root.render(<App />));
    await settleUntil(() => sent(post).includes('get_videos'));
    window.history.pushState({ view: 'videos', videoId: 'b' }, '', '#video-b');
    window.history.pushState({ view: 'videos' }, '', '/');
    await back();
    expect(playerTitle()).toBeNull();
    return () => answerLibrary(library);
  };

  it('an entry reached while the library still loads opens its item once the library is there', async () => {
    const answerLibrary = await backOntoItemWhileLoading();
    answerLibrary();
    await settleUntil(() => playerTitle() !== null);
    expect(playerTitle()).toBe('b');
  });

  it.each([
    {
      action: 'choosing Categories',
      navigate: async () => {
        await click('[data-view="categories"]');
        await settleUntil(() => window.history.state?.view === 'categories');
      },
      shows: null,
      entry: { view: 'categories' },
    },
    {
      // As a card of the first screen, drawn while the rest of the library loads, does.
      action: 'opening another item',
      navigate: async () => {
        act(() => void shownVideosView.props?.navigation.openMedia(library[0]!));
        await settleUntil(() => playerTitle() !== null);
      },
      shows: 'a',
      entry: { view: 'videos', videoId: 'a' },
    },
  ])('$action after that back forgets the awaited item', async ({ navigate, shows, entry }) => {
    const answerLibrary = await backOntoItemWhileLoading();
    await navigate();
    answerLibrary();
    await settleUntil(() => document.querySelector('aside')?.dataset.libraryLoading === 'false');
    expect(playerTitle()).toBe(shows);
    expect(window.history.state).toEqual(entry);
  });

  it('choosing a playlist while an item is open closes the player and keeps the playlist', async () => {
    installFakeShell(
      answers({ get_playlists: () => [{ id: 'p', name: 'Road trip', createdAt: '2024-01-01T00:00:00+00:00' }] }),
    );
    act(() => root.render(<App />));
    await settleUntil(libraryShown);
    await click('#video-container-a');
    await settleUntil(() => playerTitle() !== null);
    expect(playerTitle()).toBe('a');
    await click('[data-playlist="p"]');
    // The playlist's list is made a slice at a time.
    await settleUntil(() => playerTitle() === null && shown().join() === 'b');
    expect(playerTitle()).toBeNull();
    expect(shown()).toEqual(['b']);
    expect(window.history.state).toEqual({ view: 'videos', playlistId: 'p' });
    expect(window.location.hash).toBe('');
  });

  it('a missing item does not open; it asks for a relink by title, at once once it is known missing', async () => {
    const questions: string[] = [];
    vi.stubGlobal('confirm', (text: string) => {
      questions.push(text);
      return false;
    });
    const post = installFakeShell(answers({ path_exists: () => false }));
    act(() => root.render(<App />));
    await settleUntil(libraryShown);
    await click('#video-container-a');
    // Asked once the path is found missing twice, the second time after a pause of the page's own.
    await settleUntil(() => questions.length > 0);
    expect(playerTitle()).toBeNull();
    expect(sent(post).filter((c) => c === 'path_exists')).toHaveLength(2);
    await click('#video-container-a');
    await settleUntil(() => questions.length > 1);
    expect(sent(post).filter((c) => c === 'path_exists')).toHaveLength(2);
    expect(questions).toEqual(Array(2).fill('「a」のファイルが見つかりません。\n新しい場所を指定して再連携しますか？'));
  });

  it('closing the player rings the item it was opened on', async () => {
    installFakeShell(answers());
    act(() => root.render(<App />));
    await settleUntil(libraryShown);
    await click('#video-container-b');
    await settleUntil(() => playerTitle() !== null);
    await back();
    await settleUntil(() => document.getElementById('video-container-b')?.classList.contains('ring-2') ?? false);
    expect([...(document.getElementById('video-container-b')?.classList ?? [])]).toEqual(
      expect.arrayContaining(['ring-2', 'ring-accent', 'ring-offset-4']),
    );
  });
});

describe('relinking what has gone missing', () => {
  const argsOf = (post: ReturnType<typeof installFakeShell>, cmd: string) =>
    post.mock.calls
      .map(([message]) => message)
      .filter((message) => message.cmd === cmd)
      .map((message) => message.args);

  it('an item whose file is gone is asked about by its title and relinked to the chosen file', async () => {
    const questions: string[] = [];
    vi.stubGlobal('confirm', (text: string) => questions.push(text) > 0);
    const post = installFakeShell(
      answers({ path_exists: () => false, dialog_open: () => '/moved/a.mp4', relink_video: () => null }),
    );
    act(() => root.render(<App />));
    await settleUntil(libraryShown);
    await click('#video-container-a');
    await settleUntil(() => argsOf(post, 'relink_video').length > 0);
    expect(questions).toEqual(['「a」のファイルが見つかりません。\n新しい場所を指定して再連携しますか？']);
    expect(argsOf(post, 'dialog_open')).toEqual([
      {
        multiple: false,
        directory: false,
        filters: [{ name: 'Media', extensions: expect.arrayContaining(['mp4', 'mp3']) }],
      },
    ]);
    expect(argsOf(post, 'relink_video')).toEqual([{ videoId: 'a', newPath: '/moved/a.mp4', ffmpegPath: null }]);
  });

  it('a folder whose tile is clicked while it is gone is asked about and relinked to the chosen folder', async () => {
    const questions: string[] = [];
    const alerts: string[] = [];
    vi.stubGlobal('confirm', (text: string) => questions.push(text) > 0);
    vi.stubGlobal('alert', (text: string) => alerts.push(text));
    const post = installFakeShell(
      answers({ path_exists: () => false, dialog_open: () => '/mnt/media', relink_folder: () => 2 }),
    );
    act(() => root.render(<App />));
    await settleUntil(libraryShown);
    await click('[data-view="folders"]');
    await click('[data-folder-drop="/media"] p[title="/media"]');
    // The report follows the relink and the library's reload.
    await settleUntil(() => alerts.length > 0);
    expect(questions).toEqual(['「/media」が見つかりません。\n新しい場所を指定して再連携しますか？']);
    expect(argsOf(post, 'dialog_open')).toEqual([
      { title: '「media」の新しい場所を選択 (同じフォルダ名のみ受け付けます)', multiple: false, directory: true },
    ]);
    expect(argsOf(post, 'relink_folder')).toEqual([{ oldPath: '/media', newPath: '/mnt/media' }]);
    expect(alerts).toEqual(['2 本の動画のパスを /mnt/media に更新しました']);
  });
});

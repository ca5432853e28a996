// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { installFakeShell, removeFakeShell } from '../lib/fake-shell.test-util';
import type { ImportResult } from '../lib/records';
import { currentSetting } from '../lib/settings';
import { backupFileName, createExchangeActions, lastExportLine, type ExchangeContext } from './exchange';
import { activeRules, applyPathRules } from './path-rules';

describe('the last-export line', () => {
  const now = new Date(2026, 5, 24, 10, 0, 0);
  const hoursAgo = (hours: number) => new Date(now.getTime() - hours * 3_600_000).toISOString();
  it.each([
    ['23 hours ago, on the previous calendar day', hoursAgo(23), { label: '今日', stale: false }],
    ['29 days and 23 hours ago', hoursAgo(29 * 24 + 23), { label: '29 日前', stale: false }],
    ['exactly 30 days ago', hoursAgo(30 * 24), { label: '30 日前', stale: true }],
    ['in the future', hoursAgo(-48), { label: '今日', stale: false }],
  ])('%s', (_name, stored, expected) => {
    expect(lastExportLine(stored, now)).toMatchObject(expected);
  });

  it('shows the local date without zero padding, and nothing for no time', () => {
    expect(lastExportLine(new Date(2026, 0, 5, 9).toISOString(), now)?.date).toBe('2026/1/5');
    expect(lastExportLine(null, now)).toBeNull();
    expect(lastExportLine('yesterday-ish', now)).toBeNull();
  });
});

it('names the archive after the local date in eight digits', () => {
  expect(backupFileName(new Date(2026, 0, 5, 23, 59))).toBe('Rkp_backup_20260105.zip');
  expect(backupFileName(new Date(2026, 10, 30))).toBe('Rkp_backup_20261130.zip');
});

describe('path rules', () => {
  it('apply every rule in order, each on the result of the ones before', () => {
    const rules = [
      { from: '/old/Videos', to: '/new/MyVids' },
      { from: '/new/MyVids', to: '/final/A' },
    ];
    expect(applyPathRules('/old/Videos/a.mp4', rules)).toBe('/final/A/a.mp4');
  });

  it('replace every occurrence, case-sensitive, without overlap', () => {
    expect(applyPathRules('/x/aaa/x/AAA', [{ from: 'aa', to: 'b' }])).toBe('/x/ba/x/AAA');
  });

  it('leave out a rule whose from is only spaces, and keep leading spaces of the others', () => {
    const rules = [
      { from: '   ', to: '/gone' },
      { from: ' /old', to: '/new' },
    ];
    expect(activeRules(rules)).toEqual([{ from: ' /old', to: '/new' }]);
    expect(applyPathRules('/old/a.mp4', rules)).toBe('/old/a.mp4');
    expect(applyPathRules('x /old/a.mp4', rules)).toBe('x/new/a.mp4');
  });
});

describe('exchange actions', () => {
  type Answer = (args: Record<string, unknown>) => unknown;
  let answers: Record<string, Answer>;
  let alerts: string[];
  let post: ReturnType<typeof installFakeShell>;
  let events: string[];

  const picture = 'data:image/webp;base64,AA';

  function context(): ExchangeContext {
    const reload = (name: string) => async () => {
      events.push(`reload ${name}`);
    };
    return {
      reloadLibrary: reload('library'),
      reloadTags: reload('tags'),
      reloadPlaylists: reload('playlists'),
      loadFolderThumbnails: reload('folder thumbnails'),
      showImport: (path, preview) => events.push(`show ${path} ${preview.videos}`),
      setImporting: (on) => events.push(`importing ${on}`),
      forgetCategories: () => events.push('forget categories'),
      leaveReplacedViews: () => events.push(`leave views, bookmarks ${localStorage.getItem('rkp_bookmarks_a')}`),
      now: () => new Date(2026, 2, 4, 12, 0, 0),
    };
  }
  const sent = () => post.mock.calls.map(([message]) => message.cmd);
  const argsOf = (cmd: string) => post.mock.calls.find(([message]) => message.cmd === cmd)?.[0].args;

  beforeEach(() => {
    localStorage.clear();
    alerts = [];
    events = [];
    answers = {};
    vi.stubGlobal('alert', (text: string) => alerts.push(text));
    vi.spyOn(console, 'error').mockImplementation(() => {});
    post = installFakeShell(async ({ cmd, args }) => {
      const answer = answers[cmd];
      if (!answer) throw `Command ${cmd} not found`;
      return answer(args as Record<string, unknown>);
    });
  });
  afterEach(() => {
    removeFakeShell();
    vi.unstubAllGlobals();
    vi.restoreAllMocks();
  });

  it('send nothing and show nothing when a native dialog is cancelled', async () => {
    answers.dialog_save = () => null;
    answers.dialog_open = () => null;
    const actions = createExchangeActions(context());
    await actions.exportTags();
    await actions.importTags();
    await actions.exportLibrary();
    await actions.chooseImport();
    expect(sent()).toEqual(['dialog_save', 'dialog_open', 'dialog_save', 'dialog_open']);
    expect([alerts, events, localStorage.getItem('rkp_last_export_at')]).toEqual([[], [], null]);
  });

  it('export the library with the stored bookmarks, an empty list when there are none, and stamp it', async () => {
    answers.dialog_save = () => '/backups/lib.zip';
    answers.export_library = (args) => ({
      videos: 3,
      tags: 2,
      playlists: 1,
      thumbnails_copied: 3,
      bookmarks: (args.bookmarks as unknown[]).length,
      output_path: args.outputPath,
    });
    const actions = createExchangeActions(context());
    await actions.exportLibrary();
    expect(argsOf('dialog_save')).toEqual({
      title: 'バックアップ zip を書き出し',
      filters: [{ name: 'Rkp backup', extensions: ['zip'] }],
      defaultPath: 'Rkp_backup_20260304.zip',
    });
    expect(argsOf('export_library')).toEqual({
      outputPath: '/backups/lib.zip',
      includeThumbnails: true,
      bookmarks: [],
    });
    const stamp = new Date(2026, 2, 4, 12, 0, 0).toISOString();
    expect([localStorage.getItem('rkp_last_export_at'), currentSetting('lastExportAt')]).toEqual([stamp, stamp]);
    expect(alerts).toEqual([
      'エクスポート完了\n動画: 3\nタグ: 2\nプレイリスト: 1\nサムネ: 3\nブックマーク: 0\n出力先: /backups/lib.zip',
    ]);

    localStorage.setItem('rkp_bookmarks_a', JSON.stringify([{ id: 'bm_1', time: 2, thumbnail: picture }]));
    post.mockClear();
    await actions.exportLibrary();
    expect((argsOf('export_library') as { bookmarks: unknown[] }).bookmarks).toEqual([
      { video_id: 'a', bookmark_id: 'bm_1', time: 2, thumbnail: picture },
    ]);
  });

  it('report a written archive as exported when full storage refuses its time, which then lives for the run', async () => {
    answers.dialog_save = () => '/backups/lib.zip';
    answers.export_library = (args) => ({
      videos: 1,
      tags: 0,
      playlists: 0,
      thumbnails_copied: 0,
      bookmarks: 0,
      output_path: args.outputPath,
    });
    vi.spyOn(Storage.prototype, 'setItem').mockImplementation(() => {
      throw new DOMException('quota exceeded', 'QuotaExceededError');
    });
    await createExchangeActions(context()).exportLibrary();
    const stamp = new Date(2026, 2, 4, 12, 0, 0).toISOString();
    expect([localStorage.getItem('rkp_last_export_at'), currentSetting('lastExportAt')]).toEqual([null, stamp]);
    expect(alerts).toEqual([
      'エクスポート完了\n動画: 1\nタグ: 0\nプレイリスト: 0\nサムネ: 0\nブックマーク: 0\n出力先: /backups/lib.zip',
    ]);
  });

  it('leave the last export time alone when the export fails, and show the core message', async () => {
    answers.dialog_save = () => '/ro/lib.zip';
    answers.export_library = () => {
      throw 'ライブラリのエクスポートに失敗しました: open /ro/lib.zip.tmp: Permission denied (os error 13)';
    };
    await createExchangeActions(context()).exportLibrary();
    expect(localStorage.getItem('rkp_last_export_at')).toBeNull();
    expect(alerts).toEqual([
      'エクスポートに失敗しました: ライブラリのエクスポートに失敗しました: open /ro/lib.zip.tmp: Permission denied (os error 13)',
    ]);
  });

  it('import tags from the first chosen file, reload the tags, then report; a failure reloads nothing', async () => {
    answers.dialog_open = () => ['/t/tags.csv', '/t/other.csv'];
    answers.import_tags_csv = () => ({ added: 4, skipped: 1 });
    const actions = createExchangeActions(context());
    await actions.importTags();
    expect(argsOf('import_tags_csv')).toEqual({ filePath: '/t/tags.csv' });
    expect(events).toEqual(['reload tags']);
    expect(alerts).toEqual(['インポート完了: 追加 4 件 / スキップ 1 件']);

    answers.import_tags_csv = () => {
      throw 'CSV に name 列がありません';
    };
    await actions.importTags();
    expect(events).toEqual(['reload tags']);
    expect(alerts.at(-1)).toBe('インポートに失敗しました: CSV に name 列がありません');
  });

  const imported: ImportResult = {
    videos_added: 2,
    videos_skipped: 1,
    tags_added: 3,
    tags_skipped: 1,
    playlists_added: 1,
    thumbnails_copied: 2,
    bookmarks: [
      { video_id: 'a', bookmark_id: 'bm_2', time: 9, thumbnail: picture },
      { video_id: 'a', bookmark_id: 'bm_1', time: 4, thumbnail: picture },
    ],
  };

  it('replace the library: storage changes only after success, then views, reloads and the report in order', async () => {
    localStorage.setItem('rkp_bookmarks_old', '[]');
    localStorage.setItem('rkp_category_order', '["x"]');
    localStorage.setItem('rkp_collapsed_categories', '["x"]');
    answers.import_library = () => imported;
    await createExchangeActions(context()).importLibrary('/in/lib.zip', [
      { from: '/old', to: '/new' },
      { from: ' ', to: '/x' },
    ]);
    expect(argsOf('import_library')).toEqual({
      inputPath: '/in/lib.zip',
      pathMappings: [{ from: '/old', to: '/new' }],
    });
    expect(localStorage.getItem('rkp_bookmarks_old')).toBeNull();
    expect(localStorage.getItem('rkp_category_order')).toBeNull();
    expect(localStorage.getItem('rkp_collapsed_categories')).toBeNull();
    const restored = JSON.stringify([
      { id: 'bm_1', time: 4, thumbnail: picture },
      { id: 'bm_2', time: 9, thumbnail: picture },
    ]);
    expect(events).toEqual([
      'importing true',
      'forget categories',
      `leave views, bookmarks ${restored}`,
      'reload library',
      'reload tags',
      'reload playlists',
      'reload folder thumbnails',
      'importing false',
    ]);
    expect(alerts).toEqual([
      'インポート完了 (置き換え)\n動画: 2 件\nタグ: 3 件\nプレイリスト: 1 件\nサムネイル: 2 件\nブックマーク: 2 件',
    ]);
  });

  it('keep storage and views as they were when the import fails', async () => {
    localStorage.setItem('rkp_bookmarks_old', '[]');
    localStorage.setItem('rkp_category_order', '["x"]');
    answers.import_library = () => {
      throw 'open zip /in/lib.zip: Not a zip archive';
    };
    await createExchangeActions(context()).importLibrary('/in/lib.zip', [{ from: '', to: '' }]);
    expect(argsOf('import_library')).toEqual({ inputPath: '/in/lib.zip', pathMappings: [] });
    expect(localStorage.getItem('rkp_bookmarks_old')).toBe('[]');
    expect(localStorage.getItem('rkp_category_order')).toBe('["x"]');
    expect(events).toEqual(['importing true', 'importing false']);
    expect(alerts).toEqual(['インポートに失敗しました: open zip /in/lib.zip: Not a zip archive']);
  });

  it('report a successful import as such when storage refuses bookmarks or a reload fails', async () => {
    const setItem = Storage.prototype.setItem;
    vi.spyOn(Storage.prototype, 'setItem').mockImplementation(function (this: Storage, key: string, value: string) {
      if (key.startsWith('rkp_bookmarks_')) throw new DOMException('quota', 'QuotaExceededError');
      setItem.call(this, key, value);
    });
    answers.import_library = () => imported;
    const failing = context();
    failing.reloadPlaylists = () => Promise.reject(new Error('lost'));
    await createExchangeActions(failing).importLibrary('/in/lib.zip', []);
    expect(events).toContain('reload folder thumbnails');
    expect(alerts).toHaveLength(1);
    expect(alerts[0]).toMatch(
      /^インポート完了 \(置き換え\)\n[\s\S]*\nブックマーク: 2 件\n保存できなかったブックマーク: 2 件/,
    );
  });

  it('do nothing without a chosen archive', async () => {
    await createExchangeActions(context()).importLibrary('', []);
    expect([sent(), events]).toEqual([[], []]);
  });
});

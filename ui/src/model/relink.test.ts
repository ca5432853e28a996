// @vitest-environment jsdom
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { relinkFolder, relinkVideo, relinkVideoFailureText, type RelinkEnv } from './relink';

describe('the alert of a refused item relink', () => {
  it.each([
    [
      'UNIQUE constraint failed: videos.video_url',
      '再リンク失敗: 選択したファイルは既に別のメディアとして登録されています。',
    ],
    ['File does not exist at the specified path', '再リンク失敗: 選択したファイルが見つかりません。'],
    [
      'size mismatch: expected 2345678 bytes, got 1234567 bytes',
      '再リンク失敗: ファイルサイズが一致しません。\n\n元のファイル: 2.24 MB（2,345,678 bytes）\n選択したファイル: 1.18 MB（1,234,567 bytes）\n\n元の登録ファイルと同じものを選択してください。',
    ],
    [
      'duration mismatch: expected 3725 sec, got 61 sec',
      '再リンク失敗: 再生時間が一致しません。\n\n元のファイル: 1:02:05\n選択したファイル: 1:01\n\n元の登録ファイルと同じものを選択してください。',
    ],
    [
      'size mismatch without numbers',
      '再リンク失敗: ファイルサイズが一致しません。\n\n元のファイル: 0.00 MB（0 bytes）\n選択したファイル: 0.00 MB（0 bytes）\n\n元の登録ファイルと同じものを選択してください。',
    ],
    ['Query returned no rows', '再リンク失敗: Query returned no rows'],
  ])('%s', (message, alert) => {
    expect(relinkVideoFailureText(message)).toBe(alert);
  });
});

describe('relinking', () => {
  let sent: unknown[][];
  let alerts: string[];
  let dialogAnswer: string | null;
  let refusal: string | null;

  const env: RelinkEnv = {
    commands: {
      dialogOpen: async (...args) => {
        sent.push(['dialog_open', ...args]);
        return dialogAnswer;
      },
      relinkVideo: async (...args) => {
        sent.push(['relink_video', ...args]);
        if (refusal) throw refusal;
        return null;
      },
      relinkFolder: async (...args) => {
        sent.push(['relink_folder', ...args]);
        if (refusal) throw refusal;
        return 3;
      },
    },
    reloadLibrary: async () => void sent.push(['reload library']),
    loadFolderThumbnails: async () => void sent.push(['reload folder cards']),
    alert: (message) => void alerts.push(message),
  };

  beforeEach(() => {
    sent = [];
    alerts = [];
    dialogAnswer = null;
    refusal = null;
    localStorage.clear();
    sessionStorage.clear();
    vi.spyOn(console, 'error').mockImplementation(() => {});
  });

  it('sends the ffmpeg path trimmed, and only while it validates', async () => {
    dialogAnswer = '/new/a.mp4';
    localStorage.setItem('rkp_ffmpegPath', '  /usr/bin/ffmpeg ');
    await relinkVideo(env, 'a');
    sessionStorage.setItem('rkp_ffmpegValid', '1');
    expect(await relinkVideo(env, 'a')).toBe('/new/a.mp4');
    expect(sent.filter(([name]) => name === 'relink_video')).toEqual([
      ['relink_video', 'a', '/new/a.mp4', null],
      ['relink_video', 'a', '/new/a.mp4', '/usr/bin/ffmpeg'],
    ]);
  });

  it('a refused item relink alerts and reloads nothing; a cancelled dialog sends nothing', async () => {
    expect(await relinkVideo(env, 'a')).toBeNull();
    dialogAnswer = '/new/a.mp4';
    refusal = 'File does not exist at the specified path';
    expect(await relinkVideo(env, 'a')).toBeNull();
    expect(sent.map(([name]) => name)).toEqual(['dialog_open', 'dialog_open', 'relink_video']);
    expect(alerts).toEqual(['再リンク失敗: 選択したファイルが見つかりません。']);
  });

  it.each([
    [
      'another place, the name in another case',
      '/mnt/movies',
      ['relink_folder', 'reload library', 'reload folder cards'],
      ['3 本の動画のパスを /mnt/movies に更新しました'],
    ],
    [
      'another name',
      '/mnt/Films',
      [],
      [
        'フォルダ名が一致しないため再連携できません。\n\n旧: Movies\n新: Films\n\n同じ名前のフォルダを選択してください。',
      ],
    ],
    ['the same folder again', '/data/Movies', [], []],
    ['no folder', null, [], []],
  ])('a folder relinked to %s', async (_, chosen, commands, expectedAlerts) => {
    dialogAnswer = chosen;
    await relinkFolder(env, '/data/Movies');
    expect(sent[0]).toEqual([
      'dialog_open',
      '「Movies」の新しい場所を選択 (同じフォルダ名のみ受け付けます)',
      false,
      true,
    ]);
    expect(sent.slice(1).map(([name]) => name)).toEqual(commands);
    expect(alerts).toEqual(expectedAlerts);
  });

  it('a refused folder relink is alerted with the core message', async () => {
    dialogAnswer = '/mnt/Movies';
    refusal = 'UNIQUE constraint failed: videos.video_url';
    await relinkFolder(env, '/data/Movies');
    expect(alerts).toEqual(['再連携に失敗しました: UNIQUE constraint failed: videos.video_url']);
  });
});

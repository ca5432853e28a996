import { describe, expect, it, vi } from 'vitest';
import { video } from '../lib/library-fixture.test-util';
import { countUnregistered, findNewFiles, newFilesIn, unregisteredResults, type NewFilesEnv } from './new-files';

describe('the new files of a folder', () => {
  const library = [
    video({ id: '1', videoUrl: '/m/clip.mp4' }),
    video({ id: '2', videoUrl: '/m/sub/deep.mp4' }),
    video({ id: '3', videoUrl: '/m/song.mp3', mediaType: 'audio' }),
  ];
  it('are the listed files no item of that very folder holds, compared as exact text', () => {
    const listed = ['/m/song.mp3', '/m/Clip.mp4', '/m/clip.mp4', '/m/new.mkv'];
    expect(newFilesIn('/m', listed, library)).toEqual(['/m/Clip.mp4', '/m/new.mkv']);
    // An item of a subfolder does not count for its parent, nor one of the parent for a subfolder.
    expect(newFilesIn('/m/sub', ['/m/sub/deep.mp4', '/m/sub/clip.mp4'], library)).toEqual(['/m/sub/clip.mp4']);
  });
});

describe('the unregistered-file scan', () => {
  it('lists the folders with files, most first, equal counts in the answer order', () => {
    expect(unregisteredResults({ '/a': 2, '/b': 0, '/c': 5, '/d': 2 })).toEqual([
      { folder: '/c', count: 5 },
      { folder: '/a', count: 2 },
      { folder: '/d', count: 2 },
    ]);
  });

  function env(missing: string[], answer: Record<string, number> | Error) {
    const sent: unknown[][] = [];
    const alerts: string[] = [];
    const fake: NewFilesEnv = {
      commands: {
        listFolderMediaFiles: async (folder) => {
          sent.push(['list_folder_media_files', folder]);
          if (answer instanceof Error) throw answer.message;
          return [];
        },
        countUnregisteredPerFolder: async (folders) => {
          sent.push(['count_unregistered_per_folder', folders]);
          if (answer instanceof Error) throw answer.message;
          return answer;
        },
      },
      library: () => [],
      missingFolderPaths: () => new Set(missing),
      alert: (message) => void alerts.push(message),
    };
    return { fake, sent, alerts };
  }

  it('asks about the folders that are not missing, none at all when there are no folders', async () => {
    const { fake, sent } = env(['/gone'], {});
    const counting: boolean[] = [];
    expect(await countUnregistered(fake, ['/gone'], (on) => counting.push(on))).toEqual({});
    expect(await countUnregistered(fake, [], (on) => counting.push(on))).toBeNull();
    expect(sent).toEqual([['count_unregistered_per_folder', []]]);
    expect(counting).toEqual([true, false]);
  });

  it('a failure is alerted on two lines; a missing folder is refused before any command', async () => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
    const { fake, sent, alerts } = env(['/gone'], new Error('フォルダが見つかりません: /m'));
    expect(await countUnregistered(fake, ['/m'], () => {})).toBeNull();
    expect(await findNewFiles(fake, '/m', () => {})).toBeNull();
    expect(await findNewFiles(fake, '/gone', () => {})).toBeNull();
    expect(sent.map(([name]) => name)).toEqual(['count_unregistered_per_folder', 'list_folder_media_files']);
    expect(alerts).toEqual([
      '未登録ファイルのスキャンに失敗しました。\nフォルダが見つかりません: /m',
      'フォルダの読み込みに失敗しました。\nフォルダが見つかりません: /m',
      '「/gone」が見つかりません。先に再連携してください。',
    ]);
  });
});

import { describe, expect, it } from 'vitest';
import { formatMinutesAndSeconds } from '../lib/format';
import { formatBytes, megabytesText, resultsAllClear, resultsSubtitle, shortId, sortedNames } from './notice-text';
import { progressPercent, progressTitle } from './ProgressOverlay';
import {
  externalOnlyToOffer,
  noImportResults,
  onlyThumbnailFailures,
  publishRun,
  type ImportResults,
} from '../model/registration-results';

const duplicate = { existingId: '0123456789abcdef', existingTitle: 'old', duration: 125, fileSize: 10_485_760 };
const some = (fields: Partial<ImportResults>): ImportResults => ({ ...noImportResults, ...fields });

describe('results notice', () => {
  it.each([
    [460_800, '450 KB'],
    [1_382_400, '1.3 MB'],
    [1_073_741_824, '1.00 GB'],
    [1_048_575, '1024 KB'],
    [0, '0 KB'],
    [512, '1 KB'],
  ])('shows %i bytes as %s', (bytes, text) => {
    expect(formatBytes(bytes)).toBe(text);
  });

  it.each([
    [some({ importedTitles: ['a'] }), '取り込みが完了しました。', true],
    [
      some({ importedTitles: ['a'], duplicateCandidates: [duplicate] }),
      '内容が同じ可能性のあるファイルが見つかりました。',
      false,
    ],
    [
      some({ externalOnlyEntries: [{ name: 'w', codec: '' }], duplicateCandidates: [duplicate] }),
      '外部プレーヤー専用として取り込まれたファイルがあります。',
      false,
    ],
    [
      some({ thumbnailFailedTitles: ['t'], externalOnlyEntries: [{ name: 'w', codec: '' }] }),
      'ファイルは登録できましたが、一部のサムネイル生成に失敗しました。',
      false,
    ],
    [
      some({ alreadyRegisteredTitles: ['x'], thumbnailFailedTitles: ['t'] }),
      '取り込めなかったファイルがあります。',
      false,
    ],
    [some({ unsupportedNames: ['n.txt'] }), '取り込めなかったファイルがあります。', false],
    [
      some({ importedTitles: ['a'], failedEntries: [{ name: 'w.wmv', message: 'm' }] }),
      '取り込めなかったファイルがあります。',
      false,
    ],
  ])('%#: says %s', (results, subtitle, allClear) => {
    expect(resultsSubtitle(results)).toBe(subtitle);
    expect(resultsAllClear(results)).toBe(allClear);
  });

  it('lists names with their digits compared by value, leaving the stored order alone', () => {
    const stored = ['a10', 'a2', 'a1'];
    expect(sortedNames(stored)).toEqual(['a1', 'a2', 'a10']);
    expect(stored).toEqual(['a10', 'a2', 'a1']);
  });

  it('describes a likely duplicate by length, size and a short id', () => {
    expect(formatMinutesAndSeconds(125)).toBe('2:05');
    expect(megabytesText(10_485_760)).toBe('10.0 MB');
    expect(shortId(duplicate.existingId)).toBe('01234567...');
  });

  it('keeps only the thumbnail failures when the settings are opened from it', () => {
    const results = some({ importedTitles: ['a'], thumbnailFailedTitles: ['t'], unsupportedNames: ['n'] });
    expect(onlyThumbnailFailures(results)).toEqual(some({ thumbnailFailedTitles: ['t'] }));
  });
});

describe('a run joining the notice', () => {
  const run = (fields: Partial<Parameters<typeof publishRun>[1]> = {}) => ({
    newIds: [],
    alreadyRegistered: [],
    unsupported: [],
    hevcTitles: [],
    thumbnailFailed: [],
    failed: [],
    ...fields,
  });
  const shown = some({
    importedTitles: ['earlier'],
    alreadyRegisteredTitles: ['shown'],
    unsupportedNames: ['shown.txt'],
    externalOnlyEntries: [{ name: 'earlier.wmv', codec: 'wmv2' }],
    thumbnailFailedTitles: ['earlier thumb'],
  });

  it('replaces the skipped and unsupported names when it has some, and adds the rest', () => {
    const next = publishRun(
      shown,
      run({ alreadyRegistered: ['again'], unsupported: ['core.txt'], hevcTitles: ['h'], thumbnailFailed: ['t'] }),
      ['given.txt'],
      [{ path: '/m/w.wmv', name: 'w.wmv', codec: 'wmv2' }],
    );
    expect(next).toEqual({
      importedTitles: ['earlier'],
      alreadyRegisteredTitles: ['again'],
      unsupportedNames: ['given.txt', 'core.txt'],
      externalOnlyEntries: [
        { name: 'earlier.wmv', codec: 'wmv2' },
        { name: 'h', codec: 'HEVC (H.265)' },
        { name: 'w.wmv', codec: 'wmv2' },
      ],
      thumbnailFailedTitles: ['earlier thumb', 't'],
      duplicateCandidates: [],
      failedEntries: [],
    });
  });

  it('keeps the shown names when it has none of its own', () => {
    const next = publishRun(shown, run(), [], []);
    expect(next.alreadyRegisteredTitles).toEqual(['shown']);
    expect(next.unsupportedNames).toEqual(['shown.txt']);
  });

  it.each([
    [['clip'], 'clip.avi', false],
    [['clip.avi'], 'clip.avi', false],
    [['clip.avi'], 'clip', false],
    [['clip.2019'], 'clip.2019.avi', false],
    [['other'], 'clip.avi', true],
  ])('with %j already registered, %s is offered: %s', (registered, name, offered) => {
    const entries = externalOnlyToOffer([{ path: `/m/${name}`, name, codec: '' }], registered);
    expect(entries.length === 1).toBe(offered);
  });
});

describe('progress panel', () => {
  it.each([
    [true, { current: 1, total: 2, file: 'a', stage: 'thumbnail' as const }, 'フォルダをスキャン中...'],
    [false, { current: 1, total: 2, file: 'a', stage: 'thumbnail' as const }, 'サムネイル生成中...'],
    [false, { current: 1, total: 2, file: 'a', stage: 'adding' as const }, '動画を追加中...'],
    [false, null, '動画を追加中...'],
  ])('while scanning %s with %j is titled %s', (scanning, progress, title) => {
    expect(progressTitle(scanning, progress)).toBe(title);
  });

  it('fills the bar by current over total, a total of 0 counting as 1', () => {
    expect(progressPercent({ current: 1, total: 4, file: '' })).toBe(25);
    expect(progressPercent({ current: 0, total: 0, file: '' })).toBe(0);
  });
});

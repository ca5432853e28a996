// @vitest-environment jsdom
import { act } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { ImportResultsNotice, type ImportResultsNoticeProps } from './ImportResultsNotice';
import { noImportResults } from '../model/registration-results';

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

describe('results notice', () => {
  let root: Root;
  let container: HTMLDivElement;
  beforeEach(() => {
    container = document.createElement('div');
    document.body.append(container);
    root = createRoot(container);
  });
  afterEach(() => {
    act(() => root.unmount());
    container.remove();
  });

  const render = (overrides: Partial<ImportResultsNoticeProps>) => {
    const props: ImportResultsNoticeProps = {
      results: noImportResults,
      codecSupport: null,
      externalPlayerPath: '',
      onAcknowledge: vi.fn(),
      onOpenToolSettings: vi.fn(),
      ...overrides,
    };
    act(() => root.render(<ImportResultsNotice {...props} />));
    return props;
  };
  const sections = () => [...container.querySelectorAll('section')].map((s) => s.dataset.section);
  const text = () => container.textContent ?? '';

  it('shows every non-empty list in its fixed order', () => {
    render({
      results: {
        importedTitles: ['a'],
        alreadyRegisteredTitles: ['b'],
        unsupportedNames: ['c.txt'],
        externalOnlyEntries: [
          { name: 'd.flv', codec: 'flv1' },
          { name: 'e.wmv', codec: '' },
        ],
        thumbnailFailedTitles: ['f'],
        duplicateCandidates: [{ existingId: '0123456789', existingTitle: 'g', duration: 125, fileSize: 10_485_760 }],
        failedEntries: [{ name: 'h.avi', message: 'database is locked' }],
      },
    });
    expect(sections()).toEqual([
      'imported',
      'already-registered',
      'failed',
      'external-only',
      'thumbnail-failed',
      'unsupported',
      'duplicates',
    ]);
    expect(container.querySelector('[data-testid="failed-entry"]')?.textContent).toBe('h.avi: database is locked');
    expect([...container.querySelectorAll('[data-testid="codec-chip"]')].map((c) => c.textContent)).toEqual([
      'Sorenson Spark (FLV)',
    ]);
    expect(text()).toContain('時間: 2:05 サイズ: 10.0 MB');
    expect(text()).toContain('ID: 01234567...');
    expect(container.querySelector('[data-testid="notice-header"]')?.getAttribute('data-tone')).toBe('amber');
  });

  it('leaves out the codec marks while the codec support is unknown, and offers the settings link', () => {
    const props = render({ results: { ...noImportResults, externalOnlyEntries: [{ name: 'w', codec: '' }] } });
    expect(text()).not.toContain('このPCの対応状況');
    expect(text()).toContain('外部プレーヤー: 未設定');
    act(() => (container.querySelector('section button') as HTMLButtonElement).click());
    expect(props.onOpenToolSettings).toHaveBeenCalled();
  });

  it('marks what this machine decodes and a stored external player', () => {
    render({
      results: { ...noImportResults, externalOnlyEntries: [{ name: 'w', codec: '' }], unsupportedNames: ['x.txt'] },
      codecSupport: { hevc: true, av1: false },
      externalPlayerPath: '/usr/bin/mpv',
    });
    expect(text()).toContain('このPCの対応状況: HEVC 対応 ✓ / AV1 未対応');
    expect(text()).toContain('※ このPC: HEVC 対応 ✓ / AV1 未対応');
    expect(text()).toContain('外部プレーヤー: 設定済み ✓');
    expect(text()).not.toContain('設定画面を開く');
  });

  it('is green when every file came in cleanly', () => {
    render({ results: { ...noImportResults, importedTitles: ['a'] } });
    expect(container.querySelector('[data-testid="notice-header"]')?.getAttribute('data-tone')).toBe('green');
    expect(text()).toContain('取り込みが完了しました。');
  });
});

import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { AddVideoFilesResult, DuplicateCandidate, ScanProgress, Video } from '../lib/records';
import { video } from '../lib/library-fixture.test-util';
import {
  addDroppedPaths,
  addFiles,
  extractionsAtOnce,
  mediaElementsAtOnce,
  needsDiskSpaceWarning,
  registerFiles,
  scanFolder,
  splitChosenFiles,
  type EntryEnv,
  type RegistrationSettings,
} from './registration';
import { extractionLimitMs, playableLimitMs } from '../lib/web-media';
import { noImportResults, type ImportResults } from './registration-results';

interface FakeCore {
  freeSpace: number | Error;
  playable: Set<string>;
  codecs: Record<string, string>;
  addAnswers: (AddVideoFilesResult | Error)[];
  /** Answers of register_video_manually by path; a path missing here gets a new id. */
  manualAnswers: Record<string, string | Error>;
  duplicates: Record<string, DuplicateCandidate[] | Error>;
  library: Video[];
  expanded: { supported: string[]; unsupported: string[] } | Error;
}

/** A run against a recording fake of the core and the web view. */
function harness(core: Partial<FakeCore> = {}, settings: Partial<RegistrationSettings> = {}) {
  const state: FakeCore = {
    freeSpace: 10 ** 12,
    playable: new Set(),
    codecs: {},
    addAnswers: [],
    manualAnswers: {},
    duplicates: {},
    library: [],
    expanded: { supported: [], unsupported: [] },
    ...core,
  };
  const sent: unknown[][] = [];
  const answer = <T>(value: T | Error): Promise<T> =>
    value instanceof Error ? Promise.reject(value.message) : Promise.resolve(value);
  let results: ImportResults = noImportResults;
  const progress: (ScanProgress | null)[] = [];
  const questions: unknown[] = [];
  let diskAnswer = true;
  let nextId = 0;
  const env: EntryEnv = {
    commands: {
      getAppDataFreeSpace: () => {
        sent.push(['get_app_data_free_space']);
        return answer(state.freeSpace);
      },
      probeFileCodec: (path, ffmpegPath) => {
        sent.push(['probe_file_codec', path, ffmpegPath]);
        return answer(state.codecs[path] ?? '');
      },
      addVideoFiles: (paths, quad, ffmpegPath, quality, hevc, external) => {
        sent.push(['add_video_files', paths, quad, ffmpegPath, quality, hevc, external]);
        return answer(state.addAnswers.shift() ?? [[], [], [], [], []]);
      },
      registerVideoManually: (path, duration, resolution, thumb, external) => {
        sent.push(['register_video_manually', path, duration, resolution, thumb, external]);
        return answer(state.manualAnswers[path] ?? `new-${++nextId}`);
      },
      checkDuplicates: (id) => {
        sent.push(['check_duplicates', id]);
        return answer(state.duplicates[id] ?? []);
      },
      getVideos: () => {
        sent.push(['get_videos']);
        return answer(state.library);
      },
      expandDroppedPaths: (paths) => {
        sent.push(['expand_dropped_paths', paths]);
        return answer(state.expanded);
      },
    },
    probePlayable: async (path) => state.playable.has(path),
    extractBrowserMetadata: async (path) => {
      if (path.includes('broken')) throw new Error('Video load error');
      return { duration: 12, resolution: '640x360', base64Thumb: 'UklGRg==' };
    },
    makePlaceholderThumbnail: async () => 'cGxhY2U=',
    readSettings: () => ({
      ffmpegPath: '/opt/ffmpeg/ffmpeg',
      useQuadThumbnail: true,
      thumbnailQuality: 'mid',
      hevcSupported: true,
      ...settings,
    }),
    setScanProgress: (p) => progress.push(p),
    updateResults: (change) => {
      results = change(results);
    },
    askDiskSpace: async (question) => {
      questions.push(question);
      return diskAnswer;
    },
    reloadLibrary: vi.fn(async () => {
      sent.push(['reload']);
    }),
    alert: vi.fn(),
    chooseMediaFiles: vi.fn(async () => null),
    chooseFolder: vi.fn(async () => null),
    setScanRunning: vi.fn(),
    setAddRunning: vi.fn(),
    setDragging: vi.fn(),
    showEmptyFolder: vi.fn(),
    dropInFlight: { current: false },
  };
  return {
    env,
    sent,
    names: () => sent.map((entry) => entry[0]),
    results: () => results,
    progress,
    questions,
    answerDiskWarning: (goOn: boolean) => {
      diskAnswer = goOn;
    },
  };
}

beforeEach(() => {
  vi.spyOn(console, 'error').mockImplementation(() => {});
  vi.spyOn(console, 'warn').mockImplementation(() => {});
});
afterEach(() => {
  vi.restoreAllMocks();
  vi.unstubAllGlobals();
  vi.useRealTimers();
});

describe('registration through the core (ffmpeg usable)', () => {
  it('registers playable files, then the others for the external player, and reports both', async () => {
    const run = harness({
      playable: new Set(['/m/a.mp4', '/m/b.mp4']),
      codecs: { '/m/c.mkv': 'hevc' },
      addAnswers: [
        [['id-a', 'id-b'], [], [], [], ['b']],
        [['id-c'], [], [], [], []],
      ],
      duplicates: { 'id-b': [{ existingId: 'old', existingTitle: 'old b', duration: 5, fileSize: 9 }] },
      library: [
        video({ id: 'id-c', title: 'c' }),
        video({ id: 'id-b', title: 'b' }),
        video({ id: 'id-a', title: 'a' }),
      ],
    });
    await registerFiles(run.env, ['/m/a.mp4', '/m/b.mp4', '/m/c.mkv'], ['notes.txt']);

    expect(run.sent).toEqual([
      ['get_app_data_free_space'],
      ['probe_file_codec', '/m/c.mkv', '/opt/ffmpeg/ffmpeg'],
      ['add_video_files', ['/m/a.mp4', '/m/b.mp4'], true, '/opt/ffmpeg/ffmpeg', 'mid', true, false],
      ['add_video_files', ['/m/c.mkv'], true, '/opt/ffmpeg/ffmpeg', 'mid', true, true],
      ['check_duplicates', 'id-a'],
      ['check_duplicates', 'id-b'],
      ['check_duplicates', 'id-c'],
      ['get_videos'],
      ['reload'],
    ]);
    expect(run.results()).toEqual({
      // b has a likely duplicate and c came in for the external player: neither counts as imported.
      importedTitles: ['a'],
      alreadyRegisteredTitles: [],
      unsupportedNames: ['notes.txt'],
      externalOnlyEntries: [{ name: 'c.mkv', codec: 'hevc' }],
      thumbnailFailedTitles: ['b'],
      duplicateCandidates: [{ existingId: 'old', existingTitle: 'old b', duration: 5, fileSize: 9 }],
      failedEntries: [],
    });
  });

  it('lists the files of a refused external-only batch as failed, with the message, not as registered', async () => {
    const run = harness({
      playable: new Set(['/m/a.mp4']),
      addAnswers: [[['id-a'], [], [], [], []], new Error('database is locked')],
      library: [video({ id: 'id-a', title: 'a' })],
    });
    await registerFiles(run.env, ['/m/a.mp4', '/m/w.wmv', '/m/x.avi'], []);

    expect(run.results()).toMatchObject({
      importedTitles: ['a'],
      externalOnlyEntries: [],
      failedEntries: [
        { name: 'w.wmv', message: 'database is locked' },
        { name: 'x.avi', message: 'database is locked' },
      ],
    });
  });

  it('tells the user when the playable batch is refused, and still registers the external-only files', async () => {
    const run = harness({
      playable: new Set(['/m/a.mp4']),
      addAnswers: [new Error('disk I/O error'), [['id-w'], [], [], [], []]],
    });
    await registerFiles(run.env, ['/m/a.mp4', '/m/w.wmv'], []);

    expect(run.env.alert).toHaveBeenCalledWith('取り込みに失敗しました: disk I/O error');
    expect(run.names()).toEqual([
      'get_app_data_free_space',
      'probe_file_codec',
      'add_video_files',
      'add_video_files',
      'check_duplicates',
      'reload',
    ]);
    expect(run.results().externalOnlyEntries).toEqual([{ name: 'w.wmv', codec: '' }]);
  });

  it('lists HEVC titles as external-only and leaves out candidates the library already held', async () => {
    const run = harness(
      {
        addAnswers: [
          [['id-h'], ['x'], ['y.txt'], ['h'], []],
          [[], ['x'], [], [], []],
        ],
        playable: new Set(['/m/h.mp4']),
      },
      { hevcSupported: false },
    );
    await registerFiles(run.env, ['/m/h.mp4', '/m/x.avi'], []);
    expect(run.sent[2]).toEqual(['add_video_files', ['/m/h.mp4'], true, '/opt/ffmpeg/ffmpeg', 'mid', false, false]);
    expect(run.results()).toMatchObject({
      alreadyRegisteredTitles: ['x', 'x'],
      unsupportedNames: ['y.txt'],
      externalOnlyEntries: [{ name: 'h', codec: 'HEVC (H.265)' }],
    });
  });

  it('rejects when the duplicate query fails, after the lists were published, without reloading', async () => {
    const run = harness({
      playable: new Set(['/m/a.mp4']),
      addAnswers: [[['id-a'], [], [], [], ['a']]],
      duplicates: { 'id-a': new Error('Query returned no rows') },
    });
    await expect(registerFiles(run.env, ['/m/a.mp4'], [])).rejects.toBe('Query returned no rows');
    expect(run.results().thumbnailFailedTitles).toEqual(['a']);
    expect(run.names()).not.toContain('reload');
  });
});

describe('registration in the web view (no usable ffmpeg)', () => {
  it('measures playable files and gives the others a placeholder, with progress for each step', async () => {
    const run = harness(
      {
        playable: new Set(['/m/a.mp4', '/m/broken.mp4', '/m/old.mp4']),
        manualAnswers: { '/m/old.mp4': '', '/m/full.avi': new Error('database or disk is full') },
        library: [video({ id: 'new-1', title: 'a' })],
      },
      { ffmpegPath: undefined },
    );
    await registerFiles(run.env, ['/m/a.mp4', '/m/broken.mp4', '/m/old.mp4', '/m/w.wmv', '/m/full.avi'], []);

    expect(run.sent.filter((entry) => entry[0] === 'register_video_manually')).toEqual([
      ['register_video_manually', '/m/a.mp4', 12, '640x360', 'UklGRg==', false],
      ['register_video_manually', '/m/old.mp4', 12, '640x360', 'UklGRg==', false],
      ['register_video_manually', '/m/w.wmv', 0, '', 'cGxhY2U=', true],
      ['register_video_manually', '/m/full.avi', 0, '', 'cGxhY2U=', true],
    ]);
    expect(run.names()).not.toContain('probe_file_codec');
    expect(run.results()).toMatchObject({
      importedTitles: ['a'],
      // The web view names a file already in the library by its file name.
      alreadyRegisteredTitles: ['old.mp4'],
      externalOnlyEntries: [{ name: 'w.wmv', codec: '' }],
      failedEntries: [{ name: 'full.avi', message: 'database or disk is full' }],
    });
    expect(run.progress.map((p) => p && `${p.current}/${p.total} ${p.stage} ${p.file}`)).toEqual([
      '1/5 scanning 再生可否を確認中: a.mp4',
      '2/5 scanning 再生可否を確認中: broken.mp4',
      '3/5 scanning 再生可否を確認中: old.mp4',
      '4/5 scanning 再生可否を確認中: w.wmv',
      '5/5 scanning 再生可否を確認中: full.avi',
      '0/3 adding 取り込み中...',
      '0/3 adding 解析中...',
      '1/3 thumbnail a.mp4',
      '1/3 adding a.mp4',
      '2/3 thumbnail broken.mp4',
      '3/3 thumbnail old.mp4',
      '3/3 adding old.mp4',
      '0/2 adding 外部プレーヤー専用として登録中...',
      '1/2 adding w.wmv',
      '2/2 adding full.avi',
    ]);
  });
});

/** Wraps `work` so that calls overlap and finish in reverse order; records the most running at once. */
function overlapping<A extends unknown[], R>(work: (...args: A) => Promise<R>, count: number) {
  let running = 0;
  let calls = 0;
  const seen = { peak: 0 };
  const wrapped = async (...args: A): Promise<R> => {
    running += 1;
    seen.peak = Math.max(seen.peak, running);
    const delay = (count - calls++) * 5;
    await new Promise((resolve) => setTimeout(resolve, delay));
    running -= 1;
    return work(...args);
  };
  return { wrapped, seen };
}

describe('several files at once, in the order of the paths', () => {
  it.each([
    [1, 1],
    [2, 1],
    [4, 2],
    [8, 3],
    [32, 3],
  ])('measures %i processors allow at once: %i', (processors, atOnce) => {
    expect(extractionsAtOnce(processors)).toBe(atOnce);
  });

  const paths = Array.from({ length: 9 }, (_, at) => `/m/${at}.${at % 3 === 2 ? 'wmv' : 'mp4'}`);

  const shown = (progress: (ScanProgress | null)[]) => progress.map((p) => p && `${p.current} ${p.stage} ${p.file}`);

  it('checks playability a few files at a time and shows each file on its turn, in the order of the paths', async () => {
    const run = harness({ playable: new Set(paths.filter((path) => path.endsWith('.mp4'))) });
    const checks = overlapping(run.env.probePlayable, paths.length);
    // How many tests had answered when each progress was shown.
    let answered = 0;
    const answeredWhenShown: number[] = [];
    run.env.probePlayable = (...args) => checks.wrapped(...args).finally(() => (answered += 1));
    const show = run.env.setScanProgress;
    run.env.setScanProgress = (progress) => {
      answeredWhenShown.push(answered);
      show(progress);
    };
    await registerFiles(run.env, paths, []);

    expect(checks.seen.peak).toBe(mediaElementsAtOnce);
    expect(run.sent.filter((entry) => entry[0] === 'add_video_files').map((entry) => entry[1])).toEqual([
      ['/m/0.mp4', '/m/1.mp4', '/m/3.mp4', '/m/4.mp4', '/m/6.mp4', '/m/7.mp4'],
      ['/m/2.wmv', '/m/5.wmv', '/m/8.wmv'],
    ]);
    expect(shown(run.progress.slice(0, 9))).toEqual(
      paths.map((path, at) => `${at + 1} scanning 再生可否を確認中: ${path.slice(3)}`),
    );
    // A file is shown on its turn: once the files before it have answered.
    answeredWhenShown.slice(0, 9).forEach((count, at) => expect(count, paths[at]).toBeGreaterThanOrEqual(at));
  });

  it('measures a few files at a time in the web view and shows and registers them in order', async () => {
    vi.stubGlobal('navigator', { hardwareConcurrency: 8 });
    const run = harness({ playable: new Set([...paths, '/m/broken.mp4']) }, { ffmpegPath: undefined });
    const measures = overlapping(run.env.extractBrowserMetadata, paths.length);
    run.env.extractBrowserMetadata = measures.wrapped;
    await registerFiles(run.env, [...paths, '/m/broken.mp4'], []);

    expect(measures.seen.peak).toBe(extractionsAtOnce(8));
    expect(run.sent.filter((entry) => entry[0] === 'register_video_manually').map((entry) => entry[1])).toEqual(paths);
    // Each file's thumbnail, then its adding; the broken one has no adding.
    const measuring = run.progress.slice(run.progress.findIndex((p) => p?.file === '解析中...') + 1);
    expect(shown(measuring)).toEqual([
      ...paths.flatMap((path, at) => [`${at + 1} thumbnail ${path.slice(3)}`, `${at + 1} adding ${path.slice(3)}`]),
      '10 thumbnail broken.mp4',
    ]);
  });
});

describe('testing playback beside other files', () => {
  it('tests a file found unplayable beside others again on its own', async () => {
    const paths = ['/m/a.mp4', '/m/b.mp4', '/m/c.mp4', '/m/w.wmv'];
    const run = harness({ playable: new Set(paths.slice(0, 3)) });
    // A busy machine: a playable file tested while others are tested runs out of time.
    let running = 0;
    const probe = run.env.probePlayable;
    run.env.probePlayable = async (path, limitMs) => {
      running += 1;
      await new Promise((resolve) => setTimeout(resolve, 5));
      const crowded = running > 1;
      running -= 1;
      return !crowded && probe(path, limitMs);
    };
    await registerFiles(run.env, paths, []);

    expect(run.sent.filter((entry) => entry[0] === 'add_video_files').map((entry) => entry[1])).toEqual([
      ['/m/a.mp4', '/m/b.mp4', '/m/c.mp4'],
      ['/m/w.wmv'],
    ]);
  });
});

describe('measuring beside other files', () => {
  it('measures a file that failed beside others again on its own, and the rest one at a time', async () => {
    vi.stubGlobal('navigator', { hardwareConcurrency: 8 });
    const paths = ['/m/a.mp4', '/m/b.mp4', '/m/c.mp4', '/m/d.mp4', '/m/e.mp4'];
    const run = harness({ playable: new Set(paths) }, { ffmpegPath: undefined });
    // A busy machine: a file measured while another is measured runs out of time.
    let running = 0;
    let failed = false;
    const measure = run.env.extractBrowserMetadata;
    run.env.extractBrowserMetadata = async (path, quad, limitMs) => {
      running += 1;
      await new Promise((resolve) => setTimeout(resolve, 5));
      const crowded = running > 1;
      running -= 1;
      if (crowded) {
        failed = true;
        throw new Error('Seek to 4.00s timed out');
      }
      return measure(path, quad, limitMs);
    };
    await registerFiles(run.env, paths, []);

    expect(failed).toBe(true);
    expect(run.sent.filter((entry) => entry[0] === 'register_video_manually').map((entry) => entry[1])).toEqual(paths);
  });
});

describe('a file that never answers', () => {
  /** Answers only at the end of the limit it is given, or of the web view's own limit. */
  const silentUntil = <T>(limitMs: number, answer: () => T) =>
    new Promise<T>((resolve, reject) =>
      setTimeout(() => {
        try {
          resolve(answer());
        } catch (error) {
          reject(error);
        }
      }, limitMs),
    );

  it.each([
    ['its playback test', playableLimitMs],
    ['its measuring in the web view', extractionLimitMs],
  ])('holds a run up by the bound of %s and no more, tested beside others', async (stage, boundMs) => {
    vi.useFakeTimers();
    vi.stubGlobal('navigator', { hardwareConcurrency: 8 });
    const paths = ['/m/a.mp4', '/m/silent.mp4', '/m/c.mp4', '/m/d.mp4'];
    const run = harness({ playable: new Set(paths) }, { ffmpegPath: undefined });
    const probe = run.env.probePlayable;
    const measure = run.env.extractBrowserMetadata;
    if (boundMs === playableLimitMs) {
      run.env.probePlayable = (path, limitMs = playableLimitMs) =>
        path.includes('silent') ? silentUntil(limitMs, () => false) : probe(path, limitMs);
    } else {
      run.env.extractBrowserMetadata = (path, quad, limitMs = extractionLimitMs) =>
        path.includes('silent')
          ? silentUntil(limitMs, () => {
              throw new Error('Metadata extraction timeout');
            })
          : measure(path, quad, limitMs);
    }
    const startedAt = Date.now();
    const registered = registerFiles(run.env, paths, []);
    await vi.runAllTimersAsync();
    await registered;

    expect(Date.now() - startedAt, stage).toBe(boundMs);
    expect(run.names()).toContain('reload');
  });
});

describe('the disk-space check', () => {
  it.each([
    [0, 460_800, true],
    [460_799, 460_800, true],
    [460_800, 460_800, false],
    [1_382_399, 1_382_400, true],
    [10 ** 9, 1_382_400, false],
  ])('%i bytes free for %i needed warns: %s', (free, needed, warns) => {
    expect(needsDiskSpaceWarning(free, needed)).toBe(warns);
  });

  it('asks with the estimate for every path, and "中止" registers nothing and shows nothing', async () => {
    const run = harness({ freeSpace: 0, playable: new Set(['/m/a.mp4']) });
    run.answerDiskWarning(false);
    await registerFiles(run.env, ['/m/a.mp4', '/m/b.mp4', '/m/c.mp4'], ['notes.txt']);
    expect(run.questions).toEqual([{ availableBytes: 0, neededBytes: 1_382_400, fileCount: 3 }]);
    expect(run.names()).toEqual(['get_app_data_free_space']);
    expect(run.results()).toEqual(noImportResults);
  });

  it('goes on without a warning when the free space cannot be read', async () => {
    const run = harness({ freeSpace: new Error('空き容量の取得に失敗しました: x'), playable: new Set(['/m/a.mp4']) });
    await registerFiles(run.env, ['/m/a.mp4'], []);
    expect(run.questions).toEqual([]);
    expect(run.names()).toContain('add_video_files');
  });
});

describe('entry points', () => {
  it('splits chosen files by extension, each path once', () => {
    expect(splitChosenFiles(['/m/a.MP4', '/m/notes.txt', '/m/a.MP4', '/m/s.flac', '/m/README'])).toEqual({
      candidates: ['/m/a.MP4', '/m/s.flac'],
      unsupportedNames: ['notes.txt', 'README'],
    });
  });

  it('"Add" with only unsupported files sends no command and reports them', async () => {
    const run = harness();
    vi.mocked(run.env.chooseMediaFiles).mockResolvedValue(['/m/notes.txt', '/m/b.doc']);
    await addFiles(run.env);
    expect(run.sent).toEqual([]);
    expect(run.results().unsupportedNames).toEqual(['notes.txt', 'b.doc']);
    expect(run.progress).toEqual([{ current: 0, total: 2, file: 'Preparing files...' }, null]);
    expect(vi.mocked(run.env.setAddRunning).mock.calls).toEqual([[true], [false]]);
  });

  it('"Scan" of a folder without media files opens the empty-folder notice', async () => {
    const run = harness();
    vi.mocked(run.env.chooseFolder).mockResolvedValue('/m/empty');
    await scanFolder(run.env);
    expect(run.env.showEmptyFolder).toHaveBeenCalledWith('/m/empty');
    expect(vi.mocked(run.env.setScanRunning).mock.calls).toEqual([[true], [false]]);
  });

  it('a dropped folder registers what the core found in it, and a second drop meanwhile is turned away', async () => {
    const run = harness({
      expanded: { supported: ['/m/d/a.mp4'], unsupported: ['/m/d/x.txt'] },
      playable: new Set(['/m/d/a.mp4']),
    });
    const first = addDroppedPaths(run.env, ['/m/d', '/m/d']);
    await addDroppedPaths(run.env, ['/m/other']);
    await first;
    expect(run.sent.filter((entry) => entry[0] === 'expand_dropped_paths')).toEqual([
      ['expand_dropped_paths', ['/m/d']],
    ]);
    expect(run.names()).toContain('add_video_files');
    expect(run.results().unsupportedNames).toEqual(['x.txt']);
    expect(run.progress[0]).toEqual({ current: 0, total: 0, file: 'Scanning dropped items...' });
    expect(run.env.dropInFlight.current).toBe(false);
  });

  it('a drop the core cannot expand registers the dropped paths as they came', async () => {
    const run = harness({ expanded: new Error('boom'), playable: new Set(['/m/a.mp4']) });
    await addDroppedPaths(run.env, ['/m/a.mp4']);
    expect(run.sent).toContainEqual(['add_video_files', ['/m/a.mp4'], true, '/opt/ffmpeg/ffmpeg', 'mid', true, false]);
  });
});

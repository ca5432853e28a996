import { describe, expect, it } from 'vitest';
import { copyrightSummary, libraryPaths, owners } from './debian-packages.mjs';
import { bannerRule, entryRule, formatNotices } from './notices-format.mjs';
import { packageOfModule, repositoryUrl } from './page-packages';

const app = { productName: 'Reelkeep', rightsNotice: 'Copyright (c) 2026 Halvern. All rights reserved.' };

/** Parses the formatted text back into its groups and entries. */
function entriesOf(text) {
  const lines = text.split('\n');
  const groups = [];
  for (let at = 0; at < lines.length; at++) {
    if (lines[at] === bannerRule && lines[at + 2] === bannerRule && /: \d+ packages?$/.test(lines[at + 1])) {
      groups.push({ banner: lines[at + 1], entries: [] });
      at += 2;
    } else if (lines[at] === entryRule && groups.length > 0) {
      const head = [];
      let end = at + 1;
      while (lines[end] !== entryRule) head.push(lines[end++]);
      groups.at(-1).entries.push({ head, blank: lines[end + 1] });
      at = end;
    }
  }
  return groups;
}

describe('the notices text', () => {
  const page = [
    { name: 'react', version: '19.3.1', license: 'MIT', licenseText: 'MIT License\r\n\r\nCopyright (c) Meta\n\n' },
    {
      name: '@jsquash/webp',
      version: '1.5.0',
      license: 'Apache-2.0',
      author: 'Jamie Sinclair <j@example.org>',
      repository: 'https://github.com/jamsinclair/jSquash',
      licenseText: 'Apache License',
    },
  ];
  const core = [{ name: 'libsqlite3-0', version: '3.40.1-2', license: 'public-domain', licenseText: 'Format: x' }];
  const text = formatNotices(app, new Date('2026-06-24T01:02:03.004Z'), [
    { title: 'User interface', packages: page },
    { title: 'Core', packages: core },
  ]);

  it('opens with the product, its rights line, the banner and the time it was made', () => {
    const lines = text.split('\n');
    expect(lines.slice(0, 2)).toEqual([app.productName, app.rightsNotice]);
    expect(lines[3]).toBe(bannerRule);
    expect(lines).toContain('Generated: 2026-06-24T01:02:03.004Z');
    expect(text).toMatch(/オープンソースソフトウェア[\s\S]*open-source software/);
    expect(text).not.toContain('\r');
    expect(text.endsWith('\n') && !text.endsWith('\n\n')).toBe(true);
  });

  it('has one group per kind, each counting its entries, each entry with its known lines only', () => {
    const groups = entriesOf(text);
    expect(groups.map((group) => group.banner)).toEqual(['User interface: 2 packages', 'Core: 1 package']);
    expect(groups.map((group) => group.entries.map((entry) => entry.head))).toEqual([
      [
        ['react 19.3.1', 'License: MIT'],
        [
          '@jsquash/webp 1.5.0',
          'License: Apache-2.0',
          'Author: Jamie Sinclair <j@example.org>',
          'Repository: https://github.com/jamsinclair/jSquash',
        ],
      ],
      [['libsqlite3-0 3.40.1-2', 'License: public-domain']],
    ]);
    expect(groups.flatMap((group) => group.entries.map((entry) => entry.blank))).toEqual(['', '', '']);
    expect(text).toContain(`${entryRule}\n\nMIT License\n\nCopyright (c) Meta\n\n${entryRule}`);
  });
});

describe('Debian packages', () => {
  it('takes every library file ldd names', () => {
    const output = [
      '\tlinux-vdso.so.1 (0x00007ffc)',
      '\tlibsqlite3.so.0 => /lib/x86_64-linux-gnu/libsqlite3.so.0 (0x00007f1)',
      '\tlibmissing.so.1 => not found',
      '\t/lib64/ld-linux-x86-64.so.2 (0x00007f2)',
    ].join('\n');
    expect(libraryPaths(output)).toEqual(['/lib/x86_64-linux-gnu/libsqlite3.so.0', '/lib64/ld-linux-x86-64.so.2']);
  });

  it('reads the owners dpkg-query -S reports, architecture qualifier dropped', () => {
    const output =
      'libsqlite3-0:amd64: /usr/lib/x86_64-linux-gnu/libsqlite3.so.0\nlibc6:amd64, libc6:i386: /usr/share/x\n';
    expect([...owners(output)]).toEqual([['/usr/lib/x86_64-linux-gnu/libsqlite3.so.0', 'libsqlite3-0']]);
  });

  it.each([
    [
      'machine-readable: licences of the files, packaging left out, contact and source',
      `Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: demo
Upstream-Contact: Jane Doe <jane@example.org>
Source: https://example.org/demo

Files: *
Copyright: 2020 Jane
License: LGPL-2.1+

Files: src/extra/*
 src/more/*
Copyright: 2021 John
License: MIT or Apache-2.0
 The text of the licence.

Files: debian/*
Copyright: 2022 Packager
License: GPL-2+
`,
      {
        license: 'LGPL-2.1+ AND (MIT or Apache-2.0)',
        author: 'Jane Doe <jane@example.org>',
        repository: 'https://example.org/demo',
      },
    ],
    [
      'a source that is no address is left out',
      'Format: x\nSource: the upstream tarball\n\nFiles: *\nLicense: Zlib\n',
      { license: 'Zlib', author: undefined, repository: undefined },
    ],
    [
      'free form gives nothing but its text',
      'This package was debianized by someone.\n\nIt is under the GPL.\n',
      { license: undefined, author: undefined, repository: undefined },
    ],
  ])('summarises a copyright file: %s', (_name, text, summary) => {
    expect(copyrightSummary(text)).toEqual(summary);
  });
});

describe('page packages', () => {
  const root = '/work/ui';

  it.each([
    ['/work/ui/node_modules/react/cjs/react.production.js', { name: 'react', dir: '/work/ui/node_modules/react' }],
    [
      '/work/ui/node_modules/@jsquash/webp/codec/enc/webp_enc.js?url',
      { name: '@jsquash/webp', dir: '/work/ui/node_modules/@jsquash/webp' },
    ],
    [
      '/work/ui/node_modules/@tanstack/react-virtual/node_modules/x/index.js',
      { name: 'x', dir: '/work/ui/node_modules/@tanstack/react-virtual/node_modules/x' },
    ],
    ['\0vite/preload-helper.js', { name: 'vite', dir: '/work/ui/node_modules/vite' }],
    ['\0rolldown/runtime.js', { name: 'rolldown', dir: '/work/ui/node_modules/rolldown' }],
    ['/work/ui/src/App.tsx', null],
  ])('%s belongs to its package', (id, owner) => {
    expect(packageOfModule(id, root)).toEqual(owner);
  });

  it.each([
    ['git+https://github.com/clauderic/dnd-kit.git', 'https://github.com/clauderic/dnd-kit'],
    ['jamsinclair/jSquash', 'https://github.com/jamsinclair/jSquash'],
    ['git://github.com/a/b.git', 'https://github.com/a/b'],
    [undefined, undefined],
  ])('repository %s reads as %s', (repository, url) => {
    expect(repositoryUrl(repository === undefined ? undefined : { url: repository })).toBe(url);
  });
});

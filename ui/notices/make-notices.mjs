// Writes LICENSES.txt: the page's npm packages as the page build listed them, and the Debian
// packages of the shared libraries an executable linked like the app loads.
//
//   node make-notices.mjs --page page-packages.json --linked EXECUTABLE [--compiled-in PACKAGE]... --out FILE

import { execFileSync } from 'node:child_process';
import { existsSync, readFileSync, writeFileSync } from 'node:fs';
import { parseArgs } from 'node:util';
import { libraryPaths, packagesOfLibraries, debianNotices } from './debian-packages.mjs';
import { formatNotices } from './notices-format.mjs';

const { values } = parseArgs({
  options: {
    page: { type: 'string' },
    linked: { type: 'string' },
    'compiled-in': { type: 'string', multiple: true, default: [] },
    out: { type: 'string' },
  },
});
if (!values.page || !values.linked || !values.out) {
  console.error('usage: make-notices.mjs --page FILE --linked EXECUTABLE [--compiled-in PACKAGE]... --out FILE');
  process.exit(2);
}

const app = JSON.parse(readFileSync(new URL('../src/lib/app-info.json', import.meta.url), 'utf8'));
let pagePackages = [];
if (existsSync(values.page)) pagePackages = JSON.parse(readFileSync(values.page, 'utf8'));
else console.warn(`make-notices: ${values.page} is missing (the page is not built); the page's group is empty`);

const libraries = libraryPaths(execFileSync('ldd', [values.linked], { encoding: 'utf8' }));
const corePackages = debianNotices([...packagesOfLibraries(libraries), ...values['compiled-in']]);

writeFileSync(
  values.out,
  formatNotices(app, new Date(), [
    { title: 'User interface (npm packages bundled into the page)', packages: pagePackages },
    { title: 'Core (Debian packages linked into the executable)', packages: corePackages },
  ]),
);

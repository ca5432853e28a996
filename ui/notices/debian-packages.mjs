// The Debian packages behind the shared libraries an executable loads, and the notices their
// copyright files give: version, licence expression, upstream contact and source, full text.

import { execFileSync } from 'node:child_process';
import { readFileSync, realpathSync } from 'node:fs';

/** The library files of `ldd` output ("name => /path (addr)" and "/path (addr)" lines). */
export function libraryPaths(lddOutput) {
  const paths = [];
  for (const line of lddOutput.split('\n')) {
    const match = /^\s*(?:\S+\s+=>\s+)?(\/\S+)\s+\(0x[0-9a-f]+\)\s*$/.exec(line);
    if (match) paths.push(match[1]);
  }
  return paths;
}

/** "pkg:arch: /path" lines of `dpkg-query -S`, as path → package name. */
export function owners(searchOutput) {
  const owned = new Map();
  for (const line of searchOutput.split('\n')) {
    const match = /^([^:\s,]+)(?::[\w-]+)?: (\/.*)$/.exec(line);
    if (match) owned.set(match[2], match[1]);
  }
  return owned;
}

/** The same file under the names dpkg may know it by on a merged-/usr system. */
function spellings(path) {
  const variants = [path, path.startsWith('/usr/') ? path.slice(4) : `/usr${path}`];
  try {
    const real = realpathSync(path);
    variants.push(real, real.startsWith('/usr/') ? real.slice(4) : `/usr${real}`);
  } catch {
    // a file ldd named but cannot be read; dpkg may still know its name
  }
  return [...new Set(variants)];
}

function dpkgSearch(paths) {
  try {
    return execFileSync('dpkg-query', ['-S', ...paths], { encoding: 'utf8', stdio: ['ignore', 'pipe', 'ignore'] });
  } catch (error) {
    // Exit status 1 when some of the names are unknown; the others are still printed.
    return error.stdout ?? '';
  }
}

/** The package owning each library, in one query; throws naming a library no package owns. */
export function packagesOfLibraries(paths) {
  const candidates = paths.map(spellings);
  const owned = owners(dpkgSearch([...new Set(candidates.flat())]));
  const packages = new Set();
  candidates.forEach((names, at) => {
    const owner = names.map((name) => owned.get(name)).find(Boolean);
    if (!owner) throw new Error(`no Debian package owns ${paths[at]}`);
    packages.add(owner);
  });
  return [...packages];
}

function paragraphs(text) {
  return text
    .replace(/\r\n?/g, '\n')
    .split(/\n[ \t]*\n/)
    .map((block) => {
      const fields = new Map();
      let last;
      for (const line of block.split('\n')) {
        if (/^[ \t]/.test(line) && last) fields.set(last, `${fields.get(last)}\n${line.trim()}`);
        else {
          const match = /^([A-Za-z-]+):[ \t]*(.*)$/.exec(line);
          if (match) {
            last = match[1].toLowerCase();
            fields.set(last, match[2]);
          }
        }
      }
      return fields;
    });
}

const firstLine = (value) =>
  (value ?? '')
    .split('\n')
    .find((line) => line.trim() !== '')
    ?.trim();

/**
 * What a machine-readable copyright file says of the package: the licences of its files (the
 * packaging's own files under debian/ left out), joined with AND, its upstream contact and its
 * source address. A file in free form gives nothing but its text.
 */
export function copyrightSummary(text) {
  const blocks = paragraphs(text);
  const header = blocks[0];
  if (!header?.has('format')) return { license: undefined, author: undefined, repository: undefined };
  const licenses = [];
  for (const block of blocks) {
    if (!block.has('files') || !block.has('license')) continue;
    const patterns = block.get('files').split(/\s+/).filter(Boolean);
    if (patterns.every((pattern) => pattern.startsWith('debian/'))) continue;
    const license = firstLine(block.get('license'));
    if (license && !licenses.includes(license)) licenses.push(license);
  }
  const source = firstLine(header.get('source'));
  return {
    license:
      licenses.length === 0
        ? undefined
        : licenses.map((name) => (licenses.length > 1 && /\s/.test(name) ? `(${name})` : name)).join(' AND '),
    author: firstLine(header.get('upstream-contact')),
    repository: source && /^https?:\/\//.test(source) ? source : undefined,
  };
}

function versions(packages) {
  const output = execFileSync('dpkg-query', ['-W', '-f=${Package}\t${Version}\n', ...packages], { encoding: 'utf8' });
  return new Map(
    output
      .trim()
      .split('\n')
      .map((line) => line.split('\t')),
  );
}

/** The notices of the named Debian packages, sorted by name. */
export function debianNotices(packages) {
  const sorted = [...new Set(packages)].sort();
  const versionOf = versions(sorted);
  return sorted.map((name) => {
    const text = readFileSync(`/usr/share/doc/${name}/copyright`, 'utf8');
    const summary = copyrightSummary(text);
    return {
      name,
      version: versionOf.get(name) ?? 'unknown',
      license: summary.license ?? 'see the copyright text below',
      author: summary.author,
      repository: summary.repository,
      licenseText: text,
    };
  });
}

// The npm packages whose code ends up in the built page, with what their licence notices need:
// name, version, licence, author, repository and the full licence text. Written by the page build
// for the notices the core serves (see make-notices.mjs).

import { existsSync, mkdirSync, readFileSync, readdirSync, writeFileSync } from 'node:fs';
import { dirname, join, relative, sep } from 'node:path';
import type { Plugin } from 'vite';

export interface PackageNotice {
  name: string;
  version: string;
  license: string;
  author?: string;
  repository?: string;
  licenseText: string;
}

interface PackageJson {
  name?: string;
  version?: string;
  license?: string | { type?: string };
  licenses?: { type?: string }[];
  author?: string | { name?: string; email?: string };
  repository?: string | { url?: string };
}

/**
 * The package a module of the bundle belongs to: the folder under the last "node_modules" of its
 * path, or, for the bundler's own helper modules ("\0vite/preload-helper.js"), the package they are
 * named after. Null for the page's own sources.
 */
export function packageOfModule(id: string, root: string): { name: string; dir: string } | null {
  if (id.startsWith('\0')) {
    const name = id.slice(1).split(/[/?]/)[0] ?? '';
    return name === '' ? null : { name, dir: join(root, 'node_modules', name) };
  }
  const path = id.split('?')[0] ?? id;
  const marker = `${sep}node_modules${sep}`;
  const at = path.lastIndexOf(marker);
  if (at < 0) return null;
  const parts = path.slice(at + marker.length).split(sep);
  const nameParts = parts[0]?.startsWith('@') ? parts.slice(0, 2) : parts.slice(0, 1);
  const name = nameParts.join('/');
  return { name, dir: path.slice(0, at + marker.length) + nameParts.join(sep) };
}

/** "git+https://host/o/r.git", "git://host/o/r" and the "o/r" shorthand as a plain https address. */
export function repositoryUrl(repository: PackageJson['repository']): string | undefined {
  const raw = typeof repository === 'string' ? repository : repository?.url;
  if (!raw) return undefined;
  if (/^[\w.-]+\/[\w.-]+$/.test(raw)) return `https://github.com/${raw}`;
  return raw
    .replace(/^git\+/, '')
    .replace(/^git:\/\//, 'https://')
    .replace(/^ssh:\/\/git@/, 'https://')
    .replace(/\.git$/, '');
}

function authorOf(author: PackageJson['author']): string | undefined {
  if (typeof author === 'string') return author || undefined;
  if (!author?.name) return undefined;
  return author.email ? `${author.name} <${author.email}>` : author.name;
}

function licenseOf(json: PackageJson): string {
  if (typeof json.license === 'string') return json.license;
  if (json.license?.type) return json.license.type;
  const legacy = (json.licenses ?? []).map((entry) => entry.type).filter(Boolean);
  return legacy.length > 0 ? legacy.join(' OR ') : 'UNKNOWN';
}

const licenseFileName = /^(licen[cs]e|copying|notice)([.-].*)?$/i;

function licenseFilesIn(dir: string): string[] {
  if (!existsSync(dir)) return [];
  return readdirSync(dir, { withFileTypes: true })
    .filter((entry) => entry.isFile() && licenseFileName.test(entry.name))
    .map((entry) => join(dir, entry.name))
    .sort();
}

/**
 * The package's licence files: those at its root, and those in the folders that lead to the modules
 * taken from it (a bundled codec may carry its own licence beside its build).
 */
export function licenseFiles(dir: string, moduleFiles: Iterable<string>): string[] {
  const folders = new Set([dir]);
  for (const file of moduleFiles) {
    let folder = dirname(file);
    while (folder.startsWith(dir + sep)) {
      folders.add(folder);
      folder = dirname(folder);
    }
  }
  return [...folders].sort().flatMap(licenseFilesIn);
}

export function packageNotice(dir: string, moduleFiles: Iterable<string>): PackageNotice {
  const json = JSON.parse(readFileSync(join(dir, 'package.json'), 'utf8')) as PackageJson;
  const files = licenseFiles(dir, moduleFiles);
  const license = licenseOf(json);
  const licenseText =
    files.length > 0
      ? files.map((file) => readFileSync(file, 'utf8').replace(/\r\n?/g, '\n').trimEnd()).join('\n\n')
      : `The package carries no licence file; its package.json names the licence ${license}.`;
  return {
    name: json.name ?? relative(join(dir, '..'), dir),
    version: json.version ?? 'unknown',
    license,
    author: authorOf(json.author),
    repository: repositoryUrl(json.repository),
    licenseText,
  };
}

/**
 * Vite plugin: after a build, writes the notices of every package that contributed code to the
 * bundle (modules rendered into a chunk) to `outFile`, sorted by name. `alsoBundled` names packages
 * whose output reaches the page without being modules of the graph (the stylesheet generator).
 */
export function pagePackages({ outFile, alsoBundled = [] }: { outFile: string; alsoBundled?: string[] }): Plugin {
  let root = process.cwd();
  return {
    name: 'reelkeep-page-packages',
    apply: 'build',
    configResolved(config) {
      root = config.root;
    },
    generateBundle(_options, bundle) {
      const modulesByPackage = new Map<string, { dir: string; files: string[] }>();
      const add = (name: string, dir: string, file?: string) => {
        const entry = modulesByPackage.get(name) ?? { dir, files: [] };
        if (file) entry.files.push(file);
        modulesByPackage.set(name, entry);
      };
      for (const output of Object.values(bundle)) {
        if (output.type !== 'chunk') continue;
        for (const [id, module] of Object.entries(output.modules)) {
          if (module.renderedLength === 0) continue;
          const owner = packageOfModule(id, root);
          if (owner) add(owner.name, owner.dir, id.startsWith('\0') ? undefined : id.split('?')[0]);
        }
      }
      for (const name of alsoBundled) add(name, join(root, 'node_modules', name));
      const notices = [...modulesByPackage.values()]
        .map(({ dir, files }) => packageNotice(dir, files))
        .sort((a, b) => (a.name < b.name ? -1 : a.name > b.name ? 1 : 0));
      mkdirSync(dirname(outFile), { recursive: true });
      writeFileSync(outFile, JSON.stringify(notices, null, 1) + '\n');
    },
  };
}

// The page's folders lie in layers: lib/ at the bottom, model/ (the library's logic) on it, state/
// (the root view's hooks) on that, and the views (library/, player/, intake/, settings/) on top, with
// App.tsx composing them. A folder imports only from itself and the layers beneath it, and no files
// import each other round a circle, so a view can change without anything beneath it following.

import { readdirSync, readFileSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { describe, expect, it } from 'vitest';

/** The folders a layer may import from; the views and the root files are not limited. */
const allowedImports: Readonly<Record<string, readonly string[]>> = {
  lib: ['lib'],
  model: ['lib', 'model'],
  state: ['lib', 'model', 'state'],
};

const importForms = [
  // import x from '…', import type { … } from '…' over several lines, export { … } from '…', export * from '…'
  /^[ \t]*(?:import|export)\b[\w$*{},\s]*?\bfrom\s*['"]([^'"]+)['"]/gm,
  // import '…' for its effect
  /^[ \t]*import\s*['"]([^'"]+)['"]/gm,
  // import('…'), awaited or as a type
  /\bimport\(\s*['"]([^'"]+)['"]\s*\)/g,
];

function importedNames(text: string): string[] {
  return importForms.flatMap((form) => [...text.matchAll(form)].map((match) => match[1] ?? ''));
}

const srcDir = fileURLToPath(new URL('.', import.meta.url));

function sourceFiles(dir: string): string[] {
  return readdirSync(dir, { withFileTypes: true }).flatMap((entry) => {
    const full = path.join(dir, entry.name);
    if (entry.isDirectory()) return sourceFiles(full);
    return /\.tsx?$/.test(entry.name) ? [full] : [];
  });
}

const candidateEndings = ['', '.ts', '.tsx', '/index.ts', '/index.tsx'];

function resolveImport(known: ReadonlySet<string>, fromFile: string, name: string): string | undefined {
  const base = path.resolve(path.dirname(fromFile), name);
  return candidateEndings.map((ending) => base + ending).find((candidate) => known.has(candidate));
}

interface ImportGraph {
  /** Each file (relative to src/) and the files it imports. */
  edges: Map<string, string[]>;
  /** Relative imports that name no source file, as "file: name". */
  unresolved: string[];
}

function importGraph(): ImportGraph {
  const files = sourceFiles(srcDir);
  const known = new Set(files);
  const edges = new Map<string, string[]>();
  const unresolved: string[] = [];
  const relative = (file: string) => path.relative(srcDir, file).split(path.sep).join('/');
  for (const file of files) {
    const targets: string[] = [];
    for (const name of importedNames(readFileSync(file, 'utf8'))) {
      // Packages, and the stylesheets and JSON files the bundler takes in, import nothing back.
      if (!name.startsWith('.') || /\.(css|json)$/.test(name)) continue;
      const target = resolveImport(known, file, name);
      if (target) targets.push(relative(target));
      else unresolved.push(`${relative(file)}: ${name}`);
    }
    edges.set(relative(file), targets);
  }
  return { edges, unresolved };
}

function folderOf(file: string): string {
  const slash = file.indexOf('/');
  return slash === -1 ? '' : file.slice(0, slash);
}

/** Imports that reach above their layer, as "file -> file". */
function layerBreaches(edges: ReadonlyMap<string, readonly string[]>): string[] {
  return [...edges].flatMap(([file, targets]) => {
    const allowed = allowedImports[folderOf(file)];
    if (!allowed) return [];
    return targets.filter((target) => !allowed.includes(folderOf(target))).map((target) => `${file} -> ${target}`);
  });
}

/** One circle through each import that leads back into the walk, as "a -> b -> a". */
function importCircles(edges: ReadonlyMap<string, readonly string[]>): string[] {
  const circles: string[] = [];
  const done = new Set<string>();
  const trail: string[] = [];
  const visit = (file: string) => {
    trail.push(file);
    for (const target of edges.get(file) ?? []) {
      const back = trail.indexOf(target);
      if (back !== -1) circles.push([...trail.slice(back), target].join(' -> '));
      else if (!done.has(target)) visit(target);
    }
    trail.pop();
    done.add(file);
  };
  for (const file of edges.keys()) if (!done.has(file)) visit(file);
  return circles;
}

describe('reading the imports', () => {
  it.each([
    ["import { a } from './a';", ['./a']],
    ["import type { A } from '../lib/a';", ['../lib/a']],
    ["import {\n  a,\n  type B,\n} from './a';", ['./a']],
    ["import * as commands from '../lib/commands';", ['../lib/commands']],
    ["import React, { useState } from 'react';", ['react']],
    ["export { a } from './a';\nexport * from './b';", ['./a', './b']],
    ["import './index.css';", ['./index.css']],
    // The quotes are escaped so that the walk over this very file does not take these for imports.
    ["const webp = await import(\'./webp\');\ntype M = typeof import(\'../lib/m\');", ['./webp', '../lib/m']],
    ["// taken from './a' once\nconst text = 'moved from \\'./b\\'';", []],
  ])('%j imports %j', (text, names) => {
    expect(importedNames(text)).toEqual(names);
  });

  it('finds a circle and a reach above the layer', () => {
    const edges = new Map([
      ['library/View.tsx', ['state/use-a.ts']],
      ['state/use-a.ts', ['model/a.ts', 'library/View.tsx']],
      ['model/a.ts', ['lib/b.ts']],
      ['lib/b.ts', []],
    ]);
    expect(layerBreaches(edges)).toEqual(['state/use-a.ts -> library/View.tsx']);
    expect(importCircles(edges)).toEqual(['library/View.tsx -> state/use-a.ts -> library/View.tsx']);
  });
});

describe("the page's layers", () => {
  const { edges, unresolved } = importGraph();

  it('sees every file each relative import names', () => {
    expect(unresolved).toEqual([]);
  });

  it('imports only from the same folder or a layer beneath it', () => {
    expect(layerBreaches(edges)).toEqual([]);
  });

  it('has no files that import each other round a circle', () => {
    expect(importCircles(edges)).toEqual([]);
  });
});

import { readFileSync } from 'node:fs';
import { describe, expect, it } from 'vitest';
import { parentFolderOf } from './folder-key';

/** One table of cases for the page and the core (the core's paths test reads it too). */
const folderKeyCases = JSON.parse(readFileSync(new URL('./folder-key.cases.json', import.meta.url), 'utf8')) as {
  path: string;
  folder: string;
}[];

describe('parentFolderOf', () => {
  it.each(folderKeyCases)('$path is in $folder', ({ path, folder }) => {
    expect(parentFolderOf(path)).toBe(folder);
  });
});

import { describe, expect, it, vi } from 'vitest';
import { libraryGroups, sortedFolders } from './library-groups';
import { tag, video } from '../lib/library-fixture.test-util';
import { folderDeletionLabel, folderIsPresent, shownFolders } from './folder-tiles';

const live = tag('Live');
const items = [
  video({ id: 'a', videoUrl: '/m/Clip 10/a.mp4', tags: [live] }),
  video({ id: 'b', videoUrl: '/m/Clip 2/b.mp4' }),
  video({ id: 'c', videoUrl: '/m/Other/c.mp4', tags: [live, tag('Rock')] }),
];
const groups = libraryGroups(items, 'video').byFolder;
const sorted = sortedFolders(groups);

describe('folders shown', () => {
  it.each([
    ['every folder without a tag filter', [], false, ['/m/Clip 2', '/m/Clip 10', '/m/Other']],
    ['folders with an item carrying every selected tag', ['Live'], false, ['/m/Clip 10', '/m/Other']],
    ['folders with an untagged item in the no-tag mode', [], true, ['/m/Clip 2']],
    ['nothing when no item matches', ['Jazz'], false, []],
  ])('%s', (_, selected, noTags, expected) => {
    expect(shownFolders(sorted, groups, selected, noTags)).toEqual(expected);
  });
});

it('names the folder and its item count in the deletion label', () => {
  expect(folderDeletionLabel('/m/Clip 2', 3)).toBe('「Clip 2」フォルダ内の 3 本の動画');
});

describe('folder check before filtering', () => {
  it('does not ask the core about a folder already known missing', async () => {
    const check = vi.fn(async () => true);
    expect(await folderIsPresent('/m/x', new Set(['/m/x']), check)).toBe(false);
    expect(check).not.toHaveBeenCalled();
  });

  it.each([
    ['present', async () => true, true],
    ['gone', async () => false, false],
    ['failing to answer', async () => Promise.reject(new Error('denied')), false],
  ])('takes the check for a folder %s', async (_, check, expected) => {
    expect(await folderIsPresent('/m/x', new Set(), check)).toBe(expected);
  });
});

import { describe, expect, it } from 'vitest';
import { folderDisplayName, parentFolderOf } from './folder-key';

describe('parentFolderOf', () => {
  it.each([
    ['/home/ann/Videos/clip.mp4', '/home/ann/Videos'],
    ['/clip.mp4', '/'],
    ['/home/ann//clip.mp4', '/home/ann/'],
    ['/media/dir/', '/media/dir'],
    ['/media/back\\slash\\clip.mp4', '/media'],
    ['clip.mp4', ''],
    ['', ''],
  ])('%s is in %j', (path, folder) => {
    expect(parentFolderOf(path)).toBe(folder);
  });
});

describe('folderDisplayName', () => {
  it.each([
    ['/home/ann/Videos', 'Videos'],
    ['/', '/'],
    ['/home/ann/', '/home/ann/'],
  ])('%s shows as %s', (folder, name) => {
    expect(folderDisplayName(folder)).toBe(name);
  });
});

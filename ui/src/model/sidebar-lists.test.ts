import { describe, expect, it } from 'vitest';
import type { Playlist } from '../lib/records';
import { tag } from '../lib/library-fixture.test-util';
import { shownCategoryGroups, sortPlaylistsByName } from './sidebar-lists';

const playlist = (name: string): Playlist => ({ id: name, name, createdAt: '' });

it('sorts playlists by name with digit runs by value and case ignored', () => {
  const names = sortPlaylistsByName(['Clip 10', 'clip 2', 'Ärger', 'alpha'].map(playlist)).map((p) => p.name);
  expect(names).toEqual(['alpha', 'Ärger', 'clip 2', 'Clip 10']);
});

describe('category groups', () => {
  const byCategory = new Map([['genre', [tag('Live')]]]);

  it('shows every category of the order, empty ones too, while not filtering', () => {
    expect(shownCategoryGroups(['mood', 'genre'], byCategory, false)).toEqual([
      { category: 'mood', tags: [] },
      { category: 'genre', tags: [tag('Live')] },
    ]);
  });

  it('hides groups left without tags while filtering', () => {
    expect(shownCategoryGroups(['mood', 'genre'], byCategory, true).map((g) => g.category)).toEqual(['genre']);
  });
});

import { describe, expect, it } from 'vitest';
import { libraryGroups, playlistCounts, sortedFolders, tagCounts } from './library-groups';

const folderGroups = (items: Parameters<typeof libraryGroups>[0]) => libraryGroups(items, 'video').byFolder;
import { tag, video } from '../lib/library-fixture.test-util';

describe('folder groups', () => {
  const items = [
    video({ id: 'a', videoUrl: '/m/Clip 10/a.mp4' }),
    video({ id: 'b', videoUrl: '/m/clip 2/b.mp4' }),
    video({ id: 'c', videoUrl: '/m/Clip 10/c.mp4' }),
    video({ id: 'd', videoUrl: 'loose.mp4' }),
    video({ id: 'e', videoUrl: '/e.mp4' }),
    video({ id: 'f', videoUrl: '/n/Clip 2/f.mp4' }),
  ];

  it('groups items by folder key in first-seen order', () => {
    const groups = folderGroups(items);
    expect([...groups.keys()]).toEqual(['/m/Clip 10', '/m/clip 2', '', '/', '/n/Clip 2']);
    expect(groups.get('/m/Clip 10')?.map((v) => v.id)).toEqual(['a', 'c']);
  });

  it('sorts folders by name with numbers by value, ignoring case; equal names keep first-seen order', () => {
    expect(sortedFolders(folderGroups(items))).toEqual(['/', '/m/clip 2', '/n/Clip 2', '/m/Clip 10']);
  });
});

describe('tag and playlist counts', () => {
  const rock = tag('Rock');
  const jazz = tag('Jazz');
  const all = [
    video({ id: 'v1', tags: [rock] }),
    video({ id: 's1', tags: [rock, jazz], mediaType: 'audio' }),
    video({ id: 'v2', tags: [rock] }),
  ];

  it('counts items per tag id within the media type', () => {
    const { items, byTag } = libraryGroups(all, 'video');
    expect(items.map((v) => v.id)).toEqual(['v1', 'v2']);
    expect(byTag.get(rock.id)?.map((v) => v.id)).toEqual(['v1', 'v2']);
    expect(tagCounts(byTag)).toEqual(new Map([[rock.id, 2]]));
  });

  it('takes the playlist count of the media type', () => {
    const counts = { p1: { video: 3, audio: 1 }, p2: { video: 0, audio: 4 } };
    expect(playlistCounts(counts, 'audio')).toEqual({ p1: 1, p2: 4 });
    expect(playlistCounts(counts, 'video')).toEqual({ p1: 3, p2: 0 });
  });
});

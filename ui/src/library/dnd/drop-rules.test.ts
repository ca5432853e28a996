import { describe, expect, it } from 'vitest';
import type { Tag, Video } from '../../lib/records';
import { dragIds, parseDragId } from './drag-ids';
import { acceptsDrop, dropAction, moveEntry, type DropContext } from './drop-rules';

const tag: Tag = { id: 't1', name: 'Live', category: 'genre', representativeThumbnail: null };
const context: DropContext = {
  categoryOrder: ['movies', 'music', 'video:v1', 'tag:t1'],
  activePlaylistId: 'p1',
  playlistVideoIds: ['a', 'b', 'c', 'd'],
  allVideos: [{ id: 'a', tags: [tag] } as unknown as Video, { id: 'b', tags: [] } as unknown as Video],
  draggedTag: tag,
};

describe('drag ids', () => {
  it('round-trips names that look like other ids', () => {
    for (const name of ['video:v1', 'tag-1', 'playlist-item:a', '', 'a:b:c']) {
      expect(parseDragId(dragIds.category(name))).toEqual({ kind: 'category', id: name });
    }
    expect(parseDragId('v1')).toBeNull();
    expect(parseDragId('folder:x')).toBeNull();
  });
});

describe('acceptsDrop', () => {
  it.each([
    [dragIds.video('a'), dragIds.playlistDrop('p1'), true],
    [dragIds.video('a'), dragIds.video('b'), false],
    [dragIds.tag('t1'), dragIds.video('a'), true],
    [dragIds.tag('t1'), dragIds.playlistItem('a'), true],
    [dragIds.tag('t1'), dragIds.videoPlayer('a'), true],
    [dragIds.tag('t1'), dragIds.playlistDrop('p1'), false],
    [dragIds.category('music'), dragIds.category('movies'), true],
    [dragIds.category('music'), dragIds.playlistDrop('p1'), false],
    // A category named like a card id is still a category, not a card that takes tags.
    [dragIds.tag('t1'), dragIds.category('video:v1'), false],
    [dragIds.tag('t1'), null, false],
  ])('%s over %s: %s', (active, over, accepted) => {
    expect(acceptsDrop(active, over)).toBe(accepted);
  });
});

describe('dropAction', () => {
  it('moves a category to the place of the target', () => {
    expect(dropAction(dragIds.category('music'), dragIds.category('movies'), context)).toEqual({
      kind: 'reorder-categories',
      order: ['music', 'movies', 'video:v1', 'tag:t1'],
    });
  });

  it('reorders the whole playlist, entries hidden by filters included', () => {
    expect(dropAction(dragIds.playlistItem('c'), dragIds.playlistItem('a'), context)).toEqual({
      kind: 'reorder-playlist',
      playlistId: 'p1',
      order: ['c', 'a', 'b', 'd'],
    });
  });

  it('tags an item that lacks the tag, on any target standing for it', () => {
    for (const over of [dragIds.video('b'), dragIds.playlistItem('b'), dragIds.videoPlayer('b')]) {
      expect(dropAction(dragIds.tag('t1'), over, context)).toEqual({ kind: 'tag-item', videoId: 'b', tag });
    }
  });

  it('adds a card to a playlist', () => {
    expect(dropAction(dragIds.video('b'), dragIds.playlistDrop('p2'), context)).toEqual({
      kind: 'add-to-playlist',
      playlistId: 'p2',
      videoId: 'b',
    });
  });

  it.each([
    ['a category on itself', dragIds.category('music'), dragIds.category('music')],
    ['a category on a playlist', dragIds.category('music'), dragIds.playlistDrop('p1')],
    ['a category on the player', dragIds.category('music'), dragIds.videoPlayer('a')],
    ['a playlist row on a sidebar playlist', dragIds.playlistItem('a'), dragIds.playlistDrop('p1')],
    ['a tag on an item that has it', dragIds.tag('t1'), dragIds.video('a')],
    ['a tag on a playlist', dragIds.tag('t1'), dragIds.playlistDrop('p1')],
    ['a tag on a category named like a card', dragIds.tag('t1'), dragIds.category('video:v1')],
    ['a card on a card', dragIds.video('a'), dragIds.video('b')],
    ['a card on no target', dragIds.video('a'), null],
  ])('%s changes nothing', (_, active, over) => {
    expect(dropAction(active, over, context)).toBeNull();
  });

  it('leaves a playlist alone when no playlist is active', () => {
    expect(
      dropAction(dragIds.playlistItem('c'), dragIds.playlistItem('a'), { ...context, activePlaylistId: null }),
    ).toBeNull();
  });

  it('moveEntry moves one entry and copies the list', () => {
    const list = ['a', 'b', 'c', 'd'];
    expect(moveEntry(list, 0, 2)).toEqual(['b', 'c', 'a', 'd']);
    expect(list).toEqual(['a', 'b', 'c', 'd']);
  });
});

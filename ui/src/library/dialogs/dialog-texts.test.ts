import { describe, expect, it } from 'vitest';
import { video } from '../../lib/library-fixture.test-util';
import {
  folderItemsLabel,
  itemDeletionQuestion,
  selectedItemsLabel,
  tagDeletionNote,
  thumbnailClearName,
  thumbnailClearText,
} from './dialog-texts';
import { sectionCount, tagEditorSections } from './tag-editor-sections';
import { tag } from '../../lib/library-fixture.test-util';

describe('confirmation texts', () => {
  it('names the count of the tag deletion and the labels of item deletions', () => {
    expect(tagDeletionNote(3)).toBe(
      'このタグは現在 3 個 のファイルに紐づけられています。削除すると、これらのファイルからタグが解除されます。',
    );
    expect(itemDeletionQuestion(selectedItemsLabel(2))).toBe(
      '選択された 2 本の動画 を削除してもよろしいですか？この操作は取り消せません。動画はアプリ内からのみ削除されます（元のファイルは削除されません）。',
    );
    expect(folderItemsLabel('clips', 4)).toBe('「clips」フォルダ内の 4 本の動画');
  });

  it('names what a thumbnail clear restores', () => {
    const item = { kind: 'video' as const, video: video({ id: 'a', title: 'Trip' }) };
    expect(thumbnailClearName(item) + thumbnailClearText(item)).toBe(
      'Tripのカスタムサムネイル設定を解除し、自動生成のサムネに戻します。',
    );
    const folder = { kind: 'folder' as const, folderPath: '/media/clips/' };
    expect(thumbnailClearName(folder) + thumbnailClearText(folder)).toBe('clipsのカスタムサムネイル設定を解除します。');
  });
});

describe('tag editor sections', () => {
  const tags = [tag('b', 'zeta'), tag('a', 'zeta'), tag('x', 'alpha'), tag('y', 'beta')];

  it('follow the category order for categories with tags, then the others as they first occur', () => {
    const sections = tagEditorSections(tags, ['beta', 'empty', 'zeta'], new Set());
    expect(sections.map((s) => s.category)).toEqual(['beta', 'zeta', 'alpha']);
    expect(sections[1]?.tags.map((t) => t.name)).toEqual(['a', 'b']);
  });

  it('count k/n while the item carries some tags of a section, else n', () => {
    const sections = tagEditorSections(tags, [], new Set(['zeta:a']));
    expect(sections.map(sectionCount)).toEqual(['1/2', '1', '1']);
  });
});

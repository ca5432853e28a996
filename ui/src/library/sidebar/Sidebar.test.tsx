// @vitest-environment jsdom
import { act, createElement } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { Tag } from '../../lib/records';
import { tag, video } from '../../lib/library-fixture.test-util';
import type { SidebarProps } from './Sidebar';
import { Sidebar } from './Sidebar';

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

const live = tag('Live', 'genre');
const rock = tag('Rock', 'genre');
const ann = tag('ann', 'people');

interface Shown {
  tags?: readonly Tag[];
  selectedTags?: readonly string[];
  categoryOrder?: readonly string[];
}

function props({
  tags = [live, rock, ann],
  selectedTags = [],
  categoryOrder = ['people', 'genre', 'mood'],
}: Shown = {}): SidebarProps {
  return {
    lists: { currentList: [video({ id: 'a', tags: [live] })], tagCounts: new Map([[live.id, 1]]) },
    tags: {
      tags,
      tagsLoading: false,
      categoryOrder,
      collapsedCategories: new Set(['people']),
      toggleCategoryCollapse: vi.fn(),
      createCategory: vi.fn(),
    },
    library: { libraryLoading: false },
    filters: { selectedTags, showNoTags: false, toggleTag: vi.fn(), toggleShowNoTags: vi.fn() },
    playlists: { playlists: [], playlistCounts: {}, activePlaylistId: null },
    preferences: { mediaType: 'video' },
    selection: { addingTagIds: new Set() },
    navigation: { currentView: 'videos', navigateTo: vi.fn(), selectPlaylist: vi.fn() },
    actions: {
      handleAddTag: vi.fn(),
      createTag: vi.fn(),
      renameTag: vi.fn(),
      requestTagDeletion: vi.fn(),
      renameCategory: vi.fn(),
      requestCategoryDeletion: vi.fn(),
      createPlaylist: vi.fn(),
      renamePlaylist: vi.fn(),
      requestPlaylistDeletion: vi.fn(),
    },
  };
}

describe('sidebar', () => {
  let root: Root;
  let container: HTMLDivElement;
  beforeEach(() => {
    container = document.createElement('div');
    document.body.append(container);
    root = createRoot(container);
  });
  afterEach(() => {
    act(() => root.unmount());
    container.remove();
  });
  const draw = (p: SidebarProps) => act(() => root.render(createElement(Sidebar, p)));
  const groupNames = () =>
    [...container.querySelectorAll('span.text-sm.font-semibold')].map((span) => span.textContent);
  const tagNames = () => [...container.querySelectorAll('[data-tag-drop]')].map((row) => row.textContent);

  it('shows the groups in the stored order, collapsed ones without their tags', () => {
    draw(props());
    expect(groupNames()).toEqual(['People', 'Genre', 'Mood']);
    expect(tagNames().map((text) => text?.replace(/\d+$/, ''))).toEqual(['Live', 'Rock']);
  });

  it('hides groups without a related tag while a tag is selected', () => {
    draw(props({ selectedTags: ['Live'] }));
    expect(groupNames()).toEqual(['Genre']);
  });

  it('reads the empty texts without tags and playlists', () => {
    draw(props({ tags: [] }));
    act(() => (container.querySelector('button.uppercase') as HTMLButtonElement).click());
    expect(container.textContent).toContain('No tags found.');
    expect(container.textContent).toContain('No playlists yet');
  });

  it('shows the stored groups while no tag exists, so that the first tag can be added to one', () => {
    draw(props({ tags: [], categoryOrder: ['people'] }));
    expect(container.textContent).toContain('No tags found.');
    expect(groupNames()).toEqual(['People']);
    expect(container.querySelector('[title="カテゴリーにタグを追加"]')).not.toBeNull();
  });

  it('hands a group header click to the collapse toggle', () => {
    const p = props();
    draw(p);
    const header = [...container.querySelectorAll('span.text-sm.font-semibold')].find((s) => s.textContent === 'Mood');
    act(() => (header as HTMLElement).click());
    expect(p.tags.toggleCategoryCollapse).toHaveBeenCalledWith('mood');
  });

  it('renames a tag only with a new, non-blank name', () => {
    const p = props();
    draw(p);
    const rename = (text: string) => {
      act(() => (container.querySelector('[title="タグ名を編集"]') as HTMLButtonElement).click());
      const field = container.querySelector('input') as HTMLInputElement;
      act(() => {
        Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value')?.set?.call(field, text);
        field.dispatchEvent(new Event('input', { bubbles: true }));
      });
      act(() => (container.querySelector('[title="保存"]') as HTMLButtonElement).click());
    };
    rename('  Live  ');
    rename('');
    expect(p.actions.renameTag).not.toHaveBeenCalled();
    rename(' Concert ');
    expect(p.actions.renameTag).toHaveBeenCalledWith((live as Tag).id, 'Concert');
    expect(container.querySelector('input')).toBeNull();
  });
});

// @vitest-environment jsdom
import { beforeEach, describe, expect, it } from 'vitest';
import { tag } from '../library-fixture.test-util';
import {
  firstCategoryState,
  laterCategoryOrder,
  parseStoredNames,
  readStoredCategoryState,
  storeCategoryOrder,
  storeCollapsedCategories,
  toggledCollapse,
  withNewCategory,
} from './category-order';

const tags = [tag('Live', 'genre'), tag('Ann', 'people'), tag('Rock', 'genre'), tag('Tokyo', 'place')];

describe('stored category lists', () => {
  it.each([
    ['absent', null, null],
    ['not JSON', '["genre"', null],
    ['an object', '{"0":"genre"}', null],
    ['a string', '"genre"', null],
    ['a list with a non-string', '["genre", 3]', null],
    ['null', 'null', null],
    ['a list of names', '["b","a"]', ['b', 'a']],
    ['an empty list', '[]', []],
  ])('%s', (_, stored, expected) => {
    expect(parseStoredNames(stored)).toEqual(expected);
  });
});

describe('first tag list of the run', () => {
  it('starts with every category collapsed, in first-seen order, when nothing is stored', () => {
    const state = firstCategoryState(tags, null, null);
    expect(state.order).toEqual(['genre', 'people', 'place']);
    expect([...state.collapsed]).toEqual(['genre', 'people', 'place']);
  });

  it('keeps the stored order, names without tags included, and appends what it lacks', () => {
    const state = firstCategoryState(tags, '["place","empty","genre"]', '["genre"]');
    expect(state.order).toEqual(['place', 'empty', 'genre', 'people']);
    expect([...state.collapsed]).toEqual(['genre']);
  });

  it.each([
    ['order', '{broken', '[]'],
    ['collapsed set', '["genre"]', 'not json'],
    ['order and collapsed set', '[1,2]', '{"a":1}'],
  ])('treats an unreadable stored %s as absent, so the groups still show', (_, order, collapsed) => {
    const state = firstCategoryState(tags, order, collapsed);
    expect(state.order).toEqual(expect.arrayContaining(['genre', 'people', 'place']));
    expect(state.order).toHaveLength(3);
  });

  it('lets the next write replace an unreadable stored key', () => {
    localStorage.setItem('rkp_collapsed_categories', '{oops');
    localStorage.setItem('rkp_category_order', 'oops');
    const state = readStoredCategoryState(tags);
    expect(state.order).toEqual(['genre', 'people', 'place']);
    storeCollapsedCategories(toggledCollapse(state.collapsed, 'genre'));
    storeCategoryOrder(state.order);
    expect(readStoredCategoryState(tags).collapsed).toEqual(new Set(['people', 'place']));
    expect(localStorage.getItem('rkp_category_order')).toBe('["genre","people","place"]');
  });
});

describe('later changes', () => {
  beforeEach(() => localStorage.clear());

  it('appends only new categories and keeps the same array when none is new', () => {
    const order = ['place', 'genre', 'people'];
    expect(laterCategoryOrder(order, tags)).toBe(order);
    expect(laterCategoryOrder(order, [...tags, tag('x', 'mood')])).toEqual([...order, 'mood']);
  });

  it('toggles a group open and shut', () => {
    const once = toggledCollapse(new Set(['a']), 'b');
    expect(once).toEqual(new Set(['a', 'b']));
    expect(toggledCollapse(once, 'a')).toEqual(new Set(['b']));
  });

  it('adds a new category collapsed, and nothing for one the order has', () => {
    const state = { order: ['genre'], collapsed: new Set<string>() };
    expect(withNewCategory(state, 'genre')).toBeNull();
    expect(withNewCategory(state, 'mood')).toEqual({ order: ['genre', 'mood'], collapsed: new Set(['mood']) });
  });
});

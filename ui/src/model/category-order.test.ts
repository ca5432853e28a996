import { describe, expect, it } from 'vitest';
import { tag } from '../lib/library-fixture.test-util';
import { appendNewCategories, firstCategoryState, parseStoredNames } from './category-order';

const tags = [tag('Live', 'genre'), tag('Ann', 'people'), tag('Rock', 'genre'), tag('Tokyo', 'place')];

describe('stored category lists', () => {
  it.each([
    ['absent', null, undefined],
    ['not JSON', '["genre"', undefined],
    ['an object', '{"0":"genre"}', undefined],
    ['a string', '"genre"', undefined],
    ['a list with a non-string', '["genre", 3]', undefined],
    ['null', 'null', undefined],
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
    expect(state.collapsed).toEqual(new Set(['genre', 'people', 'place']));
  });

  it('keeps the stored order, names without tags included, and appends what it lacks', () => {
    const state = firstCategoryState(tags, '["place","empty","genre"]', '["genre"]');
    expect(state.order).toEqual(['place', 'empty', 'genre', 'people']);
    expect(state.collapsed).toEqual(new Set(['genre']));
  });

  it.each([
    ['order', '{broken', '["people"]', new Set(['people'])],
    ['collapsed set', '["place"]', 'not json', new Set(['genre', 'people', 'place'])],
    ['order and collapsed set', '[1,2]', '{"a":1}', new Set(['genre', 'people', 'place'])],
  ])('treats an unreadable stored %s as absent, so the groups still show', (_, order, collapsed, expected) => {
    const state = firstCategoryState(tags, order, collapsed);
    expect(new Set(state.order)).toEqual(new Set(['genre', 'people', 'place']));
    expect(state.collapsed).toEqual(expected);
  });
});

it('later tag lists append only the categories the order lacks', () => {
  const order = ['place', 'genre', 'people'];
  expect(appendNewCategories(order, tags)).toEqual(order);
  expect(appendNewCategories(order, [...tags, tag('x', 'mood')])).toEqual([...order, 'mood']);
});

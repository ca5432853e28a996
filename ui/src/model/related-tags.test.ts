import { describe, expect, it } from 'vitest';
import { tag, video } from '../lib/library-fixture.test-util';
import { categoryTabs, relatedTags, shownCategory, sortTagsByName, titleCaseWords } from './related-tags';

const live = tag('Live', 'genre');
const concert = tag('Concert', 'genre');
const studio = tag('Studio', 'genre');
const ann = tag('Ann', 'people');
const tags = [live, concert, studio, ann];
const current = [video({ id: 'a', tags: [live, concert] }), video({ id: 'b', tags: [live] })];

describe('related tags', () => {
  it.each([
    ['every tag while nothing is selected', [], ['Live', 'Concert', 'Studio', 'Ann']],
    ['the selected and the carried ones while filtering', ['Live'], ['Live', 'Concert']],
    ['a selected tag that no item carries', ['Ann'], ['Live', 'Concert', 'Ann']],
  ])('%s', (_, selected, expected) => {
    expect(relatedTags(tags, selected, current).map((t) => t.name)).toEqual(expected);
  });
});

describe('category tabs', () => {
  const related = (selected: string[]) => relatedTags(tags, selected, current);

  it('counts related tags per category, keeping a category that has no tag yet', () => {
    expect(categoryTabs(['people', 'genre', 'mood'], tags, related([]), [])).toEqual([
      { category: 'people', count: 1 },
      { category: 'genre', count: 3 },
      { category: 'mood', count: 0 },
    ]);
  });

  it('leaves out categories without related tags while tags are selected', () => {
    expect(categoryTabs(['people', 'genre', 'mood'], tags, related(['Live']), ['Live'])).toEqual([
      { category: 'genre', count: 2 },
    ]);
  });

  it('falls back to the tag list when the order is empty, and shows nothing without tags', () => {
    expect(categoryTabs([], tags, related([]), []).map((t) => t.category)).toEqual(['genre', 'people']);
    expect(categoryTabs([], [], [], [])).toEqual([]);
  });

  it.each([
    ['the chosen category', 'people', ['genre'], 'people'],
    ['the first of the order', null, ['mood', 'genre'], 'mood'],
    ['the first of the tag list', null, [], 'genre'],
  ])('shows %s', (_, chosen, order, expected) => {
    expect(shownCategory(chosen, order, tags)).toBe(expected);
  });
  it('shows no category without tags or order', () => {
    expect(shownCategory(null, [], [])).toBeNull();
  });
});

it('sorts tags by name without regard to case or accents', () => {
  const names = sortTagsByName([tag('b'), tag('Émile'), tag('a'), tag('C')]).map((t) => t.name);
  expect(names).toEqual(['a', 'b', 'C', 'Émile']);
});

it.each([
  ['live music', 'Live Music'],
  ['ジャンル', 'ジャンル'],
  ['already Up', 'Already Up'],
])('title-cases the words of %s', (text, expected) => {
  expect(titleCaseWords(text)).toBe(expected);
});

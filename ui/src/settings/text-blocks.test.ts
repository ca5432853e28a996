import { describe, expect, it } from 'vitest';
import { textBlocks } from './text-blocks';

describe('text blocks', () => {
  it.each([
    [
      'a\nb\nc\nd\ne',
      2,
      [
        ['a\nb', 2],
        ['c\nd', 2],
        ['e', 1],
      ],
    ],
    [
      'a\nb\n',
      2,
      [
        ['a\nb', 2],
        ['', 1],
      ],
    ],
    ['one line', 100, [['one line', 1]]],
  ])('cuts %j into blocks of %i lines that join back to it', (text, size, expected) => {
    const blocks = textBlocks(text, size);
    expect(blocks.map((block) => [block.text, block.lines])).toEqual(expected);
    expect(blocks.map((block) => block.text).join('\n')).toBe(text);
  });
});

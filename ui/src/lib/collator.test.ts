import { expect, it } from 'vitest';
import { nameCollator } from './collator';

it.each([undefined, 'en-US-u-va-posix', 'ja-JP'])('ignores case and compares digit runs by value in %s', (locale) => {
  const collator = nameCollator({ numeric: true, sensitivity: 'base' }, locale);
  expect(['Clip 10', 'clip 2', 'Élan', 'alpha'].sort(collator.compare)).toEqual(['alpha', 'clip 2', 'Clip 10', 'Élan']);
});

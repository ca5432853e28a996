import { describe, expect, it } from 'vitest';
import { renamedTo } from './rename';

describe('renames', () => {
  it.each([
    ['blank', 'Live', '   ', null],
    ['unchanged after trimming', 'Live', ' Live\u3000', null],
    ['changed', 'Live', '  Concert ', 'Concert'],
  ])('%s', (_, oldName, edited, expected) => {
    expect(renamedTo(oldName, edited)).toBe(expected);
  });
});

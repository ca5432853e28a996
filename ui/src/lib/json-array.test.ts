import { describe, expect, it } from 'vitest';
import { parseJsonArraySteps } from './json-array';
import { runToEnd } from './slices';

const parse = (text: string, pieceChars: number) => runToEnd(parseJsonArraySteps(text, pieceChars));

describe('parseJsonArraySteps', () => {
  // Tiny pieces put the piece ends inside strings, escapes and nested values.
  it.each([
    '[]',
    ' [ ] ',
    '[1,2,3]',
    '[ 1 , "a,b" , null ]',
    '[{"t":"say \\"hi\\", then [go]"},{"t":"back\\\\"},{"t":"\\\\\\""}]',
    '[{"tags":[{"id":"x","name":"a,b"},{"id":"y","name":"}{"}],"n":1},{"tags":[],"n":2}]',
    '[[1,[2,[3]]],{"a":{"b":[]}}]',
    '["日本語","emoji 🎞️","\\u3000"]',
    '{"not":"an array"}',
    '"text"',
  ])('gives what JSON.parse gives for %s', (text) => {
    for (const pieceChars of [1, 2, 3, 7, 1 << 18]) expect(parse(text, pieceChars)).toEqual(JSON.parse(text));
  });

  it.each(['', '[', '[1,]', '[,1]', '[1,,2]', '[1 2]', '[1]x', '["open]', '[1]]', '[{"a":1}'])(
    'refuses %j as JSON.parse does',
    (text) => {
      for (const pieceChars of [1, 2, 3, 1 << 18]) expect(() => parse(text, pieceChars)).toThrow(SyntaxError);
    },
  );

  it('pauses between pieces', () => {
    const text = JSON.stringify(Array.from({ length: 100 }, (_, at) => ({ at, title: `Item ${at}` })));
    const steps = parseJsonArraySteps(text, 200);
    let pauses = 0;
    let step = steps.next();
    for (; !step.done; step = steps.next()) pauses++;
    expect(pauses).toBeGreaterThan(10);
    expect(step.value).toEqual(JSON.parse(text));
  });
});

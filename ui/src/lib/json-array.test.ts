import { describe, expect, it } from 'vitest';
import { arrayElementTextsSteps, flatArrayElementsAt, flatArraySteps } from './json-array';
import { runToEnd } from './slices';

const elementsOf = (text: string, pieceChars: number) =>
  runToEnd(arrayElementTextsSteps(text, pieceChars)).map(({ start, end }) => JSON.parse(text.slice(start, end)));

describe('arrayElementTextsSteps', () => {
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
  ])('finds the elements JSON.parse gives for %s', (text) => {
    for (const pieceChars of [1, 2, 3, 7, 1 << 18]) expect(elementsOf(text, pieceChars)).toEqual(JSON.parse(text));
  });

  it.each([
    '',
    '[',
    '[1,]',
    '[,1]',
    '[1,,2]',
    '[1 2]',
    '[1]x',
    '["open]',
    '[1]]',
    '[{"a":1}',
    '{"not":"an array"}',
    '"text"',
  ])('refuses %j, at the latest when its elements are parsed', (text) => {
    for (const pieceChars of [1, 2, 3, 1 << 18]) expect(() => elementsOf(text, pieceChars)).toThrow(SyntaxError);
  });

  it('pauses between pieces', () => {
    const text = JSON.stringify(Array.from({ length: 100 }, (_, at) => ({ at, title: `Item ${at}` })));
    const steps = arrayElementTextsSteps(text, 200);
    let pauses = 0;
    let step = steps.next();
    for (; !step.done; step = steps.next()) pauses++;
    expect(pauses).toBeGreaterThan(10);
    expect(step.value).toHaveLength(100);
  });
});

describe('flatArrayElementsAt', () => {
  const values = ['a,b', 'say "hi", [then] go', 'back\\', 12.5, null, -3, '', '日本,語', 0];
  const text = `[7,${JSON.stringify(values)},"tail"]`;
  const column = runToEnd(arrayElementTextsSteps(text))[1] as { start: number; end: number };

  it.each([[[0]], [[8]], [[0, 8]], [[1, 2, 3]], [[4, 6]], [values.map((_, at) => at)], [[]]])(
    'gives the elements at %j as JSON.parse does',
    (positions) => {
      expect(flatArrayElementsAt(text, column, positions)).toEqual(positions.map((at) => values[at]));
    },
  );
});

describe('flatArraySteps', () => {
  it.each(['[]', '[ ]', '[1]', '["a,b","say \\"hi\\", [go]","back\\\\",null,-3,"",2.5]', '["日本,語","x"]'])(
    'gives what JSON.parse gives for %s, whatever the piece length',
    (column) => {
      const text = `[0,${column},1]`;
      const element = runToEnd(arrayElementTextsSteps(text))[1] as { start: number; end: number };
      for (const pieceChars of [1, 2, 5, 1 << 18]) {
        expect(runToEnd(flatArraySteps(text, element, pieceChars))).toEqual(JSON.parse(column));
      }
    },
  );

  it('refuses a malformed column', () => {
    const text = '[[1,,2],[1,]]';
    for (const element of runToEnd(arrayElementTextsSteps(text))) {
      expect(() => runToEnd(flatArraySteps(text, element, 1))).toThrow(SyntaxError);
    }
  });
});

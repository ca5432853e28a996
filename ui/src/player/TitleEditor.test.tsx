// @vitest-environment jsdom
import { act } from 'react';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { mountTestRoot } from '../lib/test-root.test-util';
import { TitleEditor, type TitleEditorProps, type TitleLook } from './TitleEditor';

const look: TitleLook = {
  row: '',
  title: (title) => <span>{title}</span>,
  pencil: (open) => <button type="button" data-testid="pencil" onClick={open} />,
  box: '',
  fieldRow: '',
  field: '',
  fieldTestId: 'field',
  buttons: () => null,
  warning: null,
};

describe('TitleEditor', () => {
  let mounted: ReturnType<typeof mountTestRoot>;
  let sent: string[];
  beforeEach(() => {
    sent = [];
    mounted = mountTestRoot();
  });
  afterEach(() => mounted.unmount());

  const field = () => mounted.container.querySelector<HTMLInputElement>('[data-testid="field"]');
  const open = () => act(() => mounted.container.querySelector<HTMLButtonElement>('[data-testid="pencil"]')?.click());
  const typeAndPress = async (text: string, key: string) => {
    const input = field() as HTMLInputElement;
    act(() => {
      Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value')?.set?.call(input, text);
      input.dispatchEvent(new Event('input', { bubbles: true }));
    });
    await act(async () => void input.dispatchEvent(new KeyboardEvent('keydown', { key, bubbles: true })));
  };
  const draw = (options: Partial<TitleEditorProps> = {}) =>
    mounted.draw(TitleEditor, { title: 'Old', look, onRename: (name: string) => void sent.push(name), ...options });

  // The audio bar sends what every rename of the page sends: the trimmed title, unless blank or
  // unchanged. The video panel sends any title that is not blank, and stays open on a blank one.
  it.each([
    ['  New name ', false, ['New name'], false],
    [' Old ', false, [], false],
    ['\u3000', false, [], false],
    ['  New name ', true, ['New name'], false],
    [' Old ', true, ['Old'], false],
    ['   ', true, [], true],
  ])(
    "%j under the video panel's rule %s sends %j; still editing: %s",
    async (text, renamesAnyNonBlank, names, editing) => {
      draw({ renamesAnyNonBlank });
      open();
      await typeAndPress(text, 'Enter');
      expect([sent, field() !== null]).toEqual([names, editing]);
    },
  );

  it.each([
    [false, 'Old'],
    [true, 'Taken'],
  ])(
    'keeping the draft %s, the editor opens again on %j after a rename the title did not take',
    async (keepsDraft, shown) => {
      draw({ keepsDraft, onRename: () => {} });
      open();
      await typeAndPress('Taken', 'Enter');
      open();
      expect(field()?.value).toBe(shown);
    },
  );
});

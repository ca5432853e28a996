import { describe, expect, it, vi } from 'vitest';
import { isResumable, PositionMemory } from './position';

describe('isResumable', () => {
  it.each([
    [1, 60, false],
    [1.01, 60, true],
    [30, 30.4, false],
    [29.8, 30.4, true],
    [29.9, 30.4, false],
    [5, 0, false],
    [5, Number.NaN, false],
    [0, 60, false],
  ])('%s s of %s s: %s', (position, duration, resumed) => {
    expect(isResumable(position, duration)).toBe(resumed);
  });
});

function memory() {
  let clock = 1_000_000;
  const sent: [string, number][] = [];
  const send = vi.fn(async (id: string, position: number) => {
    sent.push([id, position]);
  });
  const keeper = new PositionMemory(send, () => clock);
  return { keeper, sent, advance: (ms: number) => (clock += ms) };
}

describe('PositionMemory', () => {
  it('saves while playing at most every 5 s, from 2 s on and after a move of 1 s', async () => {
    const { keeper, sent, advance } = memory();
    keeper.open('a');
    // [element time, ms since the previous update]; 2.5 s comes after a seek back near the last save.
    for (const [time, gap] of [
      [1.9, 250],
      [2.0, 250],
      [4.0, 2000],
      [7.1, 2900],
      [2.5, 200],
      [9.0, 200],
    ] as const) {
      advance(gap);
      keeper.see('a', time);
      await keeper.save();
    }
    expect(sent).toEqual([
      ['a', 2.0],
      ['a', 9.0],
    ]);
  });

  it('a forced save writes any position, also below 2 s and one saved already', async () => {
    const { keeper, sent } = memory();
    keeper.open('a');
    keeper.see('a', 0.5);
    await keeper.save(true);
    await keeper.save(true);
    expect(sent).toEqual([
      ['a', 0.5],
      ['a', 0.5],
    ]);
  });

  it('never saves a position seen for another item than the open one', async () => {
    const { keeper, sent } = memory();
    keeper.open('a');
    keeper.see('a', 12);
    await keeper.save(true);
    keeper.open('b');
    keeper.see('a', 12.3); // a late event of the element that still played a
    await keeper.save(true);
    await keeper.save();
    expect(sent).toEqual([['a', 12]]);
  });

  it('opening an item forgets the last item’s position and throttle', async () => {
    const { keeper, sent } = memory();
    keeper.open('a');
    keeper.see('a', 3);
    await keeper.save();
    keeper.open('b');
    await keeper.save(true);
    keeper.see('b', 3);
    await keeper.save();
    expect(sent).toEqual([
      ['a', 3],
      ['b', 3],
    ]);
  });

  it('a failed save is logged and not retried', async () => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
    const keeper = new PositionMemory(() => Promise.reject('database is locked'));
    keeper.open('a');
    keeper.see('a', 4);
    await keeper.save(true);
    expect(warn).toHaveBeenCalledWith('[VideoPlayer] update_video_position failed:', 'database is locked');
    warn.mockRestore();
  });
});

import { describe, expect, it } from 'vitest';
import { parseStamp } from './timestamp';

/** Date.UTC maps years 0–99 to 19xx, so early years are set explicitly. */
const utcSeconds = (year: number, month: number, day: number) => {
  const date = new Date(Date.UTC(2000, month - 1, day));
  date.setUTCFullYear(year);
  return date.getTime() / 1000;
};

describe('parseStamp', () => {
  it.each([
    ['1970-01-01T00:00:00+00:00', 0, 0],
    ['2024-02-29T12:34:56+00:00', Date.UTC(2024, 1, 29, 12, 34, 56) / 1000, 0],
    ['2024-02-29T12:34:56.5+00:00', Date.UTC(2024, 1, 29, 12, 34, 56) / 1000, 500_000_000],
    ['2024-02-29T12:34:56.500+00:00', Date.UTC(2024, 1, 29, 12, 34, 56) / 1000, 500_000_000],
    ['2024-02-29T12:34:56.001500+00:00', Date.UTC(2024, 1, 29, 12, 34, 56) / 1000, 1_500_000],
    ['2024-02-29T12:34:56.123456789+00:00', Date.UTC(2024, 1, 29, 12, 34, 56) / 1000, 123_456_789],
    ['2024-02-29T12:34:56Z', Date.UTC(2024, 1, 29, 12, 34, 56) / 1000, 0],
    ['2024-02-29T14:34:56+02:00', Date.UTC(2024, 1, 29, 12, 34, 56) / 1000, 0],
    ['0050-06-01T00:00:00+00:00', utcSeconds(50, 6, 1), 0],
    ['-0001-03-01T00:00:00+00:00', utcSeconds(-1, 3, 1), 0],
    ['1969-12-31T23:59:59+00:00', -1, 0],
  ])('%s', (stamp, seconds, nanos) => {
    expect(parseStamp(stamp)).toEqual({ seconds, nanos });
  });

  it.each(['', 'yesterday', '2024-02-29 12:34:56+00:00', '2024-02-29T12:34:56.+00:00'])('refuses %j', (text) => {
    expect(parseStamp(text)).toBeUndefined();
  });
});

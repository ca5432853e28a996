// Record stamps are RFC 3339 with 0, 3, 6 or 9 fraction digits. Date parsing keeps only milliseconds,
// so stamps are read here into whole seconds plus nanoseconds. Sorting a large library parses every
// stamp, so the usual layout is read digit by digit; other layouts go through a pattern.

export interface Instant {
  seconds: number;
  nanos: number;
}

const stampPattern = /^([+-]?\d{4,})-(\d{2})-(\d{2})T(\d{2}):(\d{2}):(\d{2})(?:\.(\d{1,9}))?(Z|[+-]\d{2}:\d{2})$/;

const zero = 48;

/** The instant of a stamp, or undefined when the text is not a stamp. */
export function parseStamp(stamp: string): Instant | undefined {
  return parseFourDigitYearStamp(stamp) ?? parseAnyStamp(stamp);
}

/** "YYYY-MM-DDTHH:MM:SS[.f{1,9}](Z|±HH:MM)", read without allocating intermediate strings. */
function parseFourDigitYearStamp(stamp: string): Instant | undefined {
  const digits = (from: number, count: number) => {
    let value = 0;
    for (let at = from; at < from + count; at++) {
      const digit = stamp.charCodeAt(at) - zero;
      if (digit < 0 || digit > 9) return -1;
      value = value * 10 + digit;
    }
    return value;
  };
  if (stamp[4] !== '-' || stamp[7] !== '-' || stamp[10] !== 'T' || stamp[13] !== ':' || stamp[16] !== ':') {
    return undefined;
  }
  const fields = [digits(0, 4), digits(5, 2), digits(8, 2), digits(11, 2), digits(14, 2), digits(17, 2)];
  if (fields.includes(-1)) return undefined;
  let at = 19;
  let nanos = 0;
  if (stamp[at] === '.') {
    let scale = 1e8;
    for (at += 1; at < stamp.length && scale >= 1; at++, scale /= 10) {
      const digit = stamp.charCodeAt(at) - zero;
      if (digit < 0 || digit > 9) break;
      nanos += digit * scale;
    }
    if (at === 20) return undefined;
  }
  const offset = stamp.slice(at);
  if (offset !== 'Z' && !/^[+-]\d{2}:\d{2}$/.test(offset)) return undefined;
  const [year, month, day, hour, minute, second] = fields as [number, number, number, number, number, number];
  return { seconds: secondsOf(year, month, day, hour, minute, second, offset), nanos };
}

function parseAnyStamp(stamp: string): Instant | undefined {
  const match = stampPattern.exec(stamp);
  if (!match) return undefined;
  const [, year, month, day, hour, minute, second, fraction = '', offset = 'Z'] = match;
  return {
    seconds: secondsOf(Number(year), Number(month), Number(day), Number(hour), Number(minute), Number(second), offset),
    nanos: Number(fraction.padEnd(9, '0')),
  };
}

function secondsOf(
  year: number,
  month: number,
  day: number,
  hour: number,
  minute: number,
  second: number,
  offset: string,
): number {
  const days = daysFromCivil(year, month, day);
  return days * 86400 + hour * 3600 + minute * 60 + second - offsetSeconds(offset);
}

function offsetSeconds(offset: string): number {
  if (offset === 'Z' || offset === '+00:00') return 0;
  const sign = offset.startsWith('-') ? -1 : 1;
  return sign * (Number(offset.slice(1, 3)) * 3600 + Number(offset.slice(4, 6)) * 60);
}

/** Days since 1970-01-01 in the proleptic Gregorian calendar, for any year (Date.UTC maps 0–99 to 19xx). */
function daysFromCivil(year: number, month: number, day: number): number {
  const y = month <= 2 ? year - 1 : year;
  const era = Math.floor(y / 400);
  const yearOfEra = y - era * 400;
  const dayOfYear = Math.floor((153 * (month + (month > 2 ? -3 : 9)) + 2) / 5) + day - 1;
  const dayOfEra = yearOfEra * 365 + Math.floor(yearOfEra / 4) - Math.floor(yearOfEra / 100) + dayOfYear;
  return era * 146097 + dayOfEra - 719468;
}

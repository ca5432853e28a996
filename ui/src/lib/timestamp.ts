// Record stamps are RFC 3339 with 0, 3, 6 or 9 fraction digits. Date parsing keeps only milliseconds,
// so stamps are read here into whole seconds plus nanoseconds.

export interface Instant {
  seconds: number;
  nanos: number;
}

const stampPattern =
  /^([+-]?\d{4,})-(\d{2})-(\d{2})T(\d{2}):(\d{2}):(\d{2})(?:\.(\d{1,9}))?(Z|[+-]\d{2}:\d{2})$/;

/** The instant of a stamp, or undefined when the text is not a stamp. */
export function parseStamp(stamp: string): Instant | undefined {
  const match = stampPattern.exec(stamp);
  if (!match) return undefined;
  const [, year, month, day, hour, minute, second, fraction = '', offset = 'Z'] = match;
  const days = daysFromCivil(Number(year), Number(month), Number(day));
  const seconds =
    days * 86400 + Number(hour) * 3600 + Number(minute) * 60 + Number(second) - offsetSeconds(offset);
  return { seconds, nanos: Number(fraction.padEnd(9, '0')) };
}

function offsetSeconds(offset: string): number {
  if (offset === 'Z') return 0;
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

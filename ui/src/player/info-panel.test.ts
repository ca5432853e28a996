import { describe, expect, it } from 'vitest';
import { registrationDate } from './info-panel';

describe('information panel texts', () => {
  it('shows the registration time as a local date, and text that is no time as it stands', () => {
    expect(registrationDate('2024-03-05T10:00:00.123+00:00', 'en-US')).toBe('3/5/2024');
    expect(registrationDate('yesterday')).toBe('yesterday');
  });
});

import { describe, expect, it } from 'vitest';
import { UNKNOWN_NAME, shownDate } from './shownText';

describe('shown text', () => {
  it.each([
    ['2024-05-01', '2024-05-01'],
    ['2024-05-01T10:20:30.123456+00:00', '2024-05-01'],
    ['', ''],
    ['昨天', '昨天'],
    ['𠀀𠀁𠀂𠀃𠀄𠀅𠀆𠀇𠀈𠀉𠀊', '𠀀𠀁𠀂𠀃𠀄𠀅𠀆𠀇𠀈𠀉'],
  ])('date %j is shown as %j', (date, shown) => {
    expect(shownDate(date)).toBe(shown);
  });

  it('calls a contact it cannot find 未知', () => {
    expect(UNKNOWN_NAME).toBe('未知');
  });
});

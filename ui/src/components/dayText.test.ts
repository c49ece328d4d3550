import { describe, expect, it } from 'vitest';
import { daysInMonth, readDay } from './dayText';

describe('readDay', () => {
  it.each([
    ['2026-12-01', '2026-12-01'],
    ['2026/12/01', '2026-12-01'],
    ['20261201', '2026-12-01'],
    ['2026.1.5', '2026-01-05'],
    [' 2024-02-29 ', '2024-02-29'],
  ])('reads %j as the day %s', (text, day) => {
    expect(readDay(text)).toEqual({ ok: true, day });
  });

  it.each([
    ['', '日期无效: 请填写日期'],
    ['   ', '日期无效: 请填写日期'],
    ['明天', '日期无效: 明天 不是 YYYY-MM-DD 格式的日期'],
    ['2026-13-45', '日期无效: 月份应在 1 到 12 之间'],
    ['2026-02-31', '日期无效: 2 月没有 31 日'],
    ['2023-02-29', '日期无效: 2023 年 2 月没有 29 日'],
    ['2026-04-00', '日期无效: 4 月没有 0 日'],
    ['0000-01-01', '日期无效: 年份应在 1 到 9999 之间'],
    ['2026-12-01T10:00', '日期无效: 2026-12-01T10:00 不是 YYYY-MM-DD 格式的日期'],
    ['202612011', '日期无效: 202612011 不是 YYYY-MM-DD 格式的日期'],
  ])('refuses %j: %s', (text, problem) => {
    expect(readDay(text)).toEqual({ ok: false, problem });
  });

  it('knows the month lengths, leap years included', () => {
    expect([daysInMonth(2024, 2), daysInMonth(2023, 2), daysInMonth(1900, 2), daysInMonth(2000, 2)]).toEqual([
      29, 28, 28, 29,
    ]);
    expect(daysInMonth(2026, 4)).toBe(30);
  });
});

import { describe, expect, it } from 'vitest';
import {
  cadenceText,
  contactDateText,
  dueText,
  inDaysText,
  parseCadenceDays,
  upcomingTitle,
  weekdayOf,
} from './reminderText';

describe('reminder texts', () => {
  it('names the cadences and any other number of days', () => {
    expect([7, 14, 30, 90, 180, 365, 10, null].map(cadenceText)).toEqual([
      '每周', '每两周', '每月', '每季度', '每半年', '每年', '每 10 天', '不提醒',
    ]);
    expect(['10', ' 3 ', '0', '36501', '1.5', 'x', ''].map(parseCadenceDays)).toEqual([10, 3, null, null, null, null, null]);
  });

  it('says overdue in red words and due in amber ones', () => {
    expect(dueText({ days_overdue: 3 })).toEqual({ text: '已超期 3 天', overdue: true });
    expect(dueText({ days_overdue: -4 })).toEqual({ text: '4 天后', overdue: false });
  });

  it('gives ages, anniversaries and weekdays', () => {
    expect(upcomingTitle({ label: '生日', years: 30 })).toBe('30 岁生日');
    expect(upcomingTitle({ label: '结婚', years: 5 })).toBe('结婚 5 周年');
    expect(upcomingTitle({ label: '生日', years: null })).toBe('生日');
    expect(weekdayOf('2027-02-06')).toBe('周六');
    expect([0, 1, 12].map(inDaysText)).toEqual(['今天', '明天', '12 天后']);
  });

  it('writes lunar dates with their leap months', () => {
    expect(contactDateText({ month: 8, day: 15, year: null, lunar: true, leap_month: false })).toBe('农历八月十五');
    expect(contactDateText({ month: 4, day: 10, year: 2020, lunar: true, leap_month: true })).toBe('农历 2020 年闰四月初十');
    expect(contactDateText({ month: 2, day: 29, year: null, lunar: false, leap_month: false })).toBe('2 月 29 日');
    expect(contactDateText({ month: 1, day: 5, year: 1996, lunar: false, leap_month: false })).toBe('1996 年 1 月 5 日');
  });
});

import type { ContactDate, KeepInTouch, UpcomingDate } from '../../api/reminderTypes';

// The cadences offered by name; any other number of days is "每 N 天".
export const CADENCE_CHOICES: readonly { label: string; days: number }[] = [
  { label: '每周', days: 7 },
  { label: '每两周', days: 14 },
  { label: '每月', days: 30 },
  { label: '每季度', days: 90 },
  { label: '每半年', days: 180 },
  { label: '每年', days: 365 },
];

export function cadenceText(days: number | null): string {
  if (days === null) return '不提醒';
  return CADENCE_CHOICES.find((c) => c.days === days)?.label ?? `每 ${days} 天`;
}

// A whole number of days from 1 to 36500, or null for anything else.
export function parseCadenceDays(text: string): number | null {
  if (!/^\s*\d+\s*$/.test(text)) return null;
  const days = Number(text);
  return days >= 1 && days <= 36500 ? days : null;
}

export function dueText(k: Pick<KeepInTouch, 'days_overdue'>): { text: string; overdue: boolean } {
  if (k.days_overdue > 0) return { text: `已超期 ${k.days_overdue} 天`, overdue: true };
  if (k.days_overdue === 0) return { text: '今天到期', overdue: true };
  return { text: `${-k.days_overdue} 天后`, overdue: false };
}

const WEEKDAYS = ['周日', '周一', '周二', '周三', '周四', '周五', '周六'];

// The weekday of a YYYY-MM-DD day, whatever the local time zone.
export function weekdayOf(iso: string): string {
  const [y, m, d] = iso.split('-').map(Number);
  return WEEKDAYS[new Date(Date.UTC(y, m - 1, d)).getUTCDay()];
}

// "30 岁生日", "结婚 5 周年", or the label as it is.
export function upcomingTitle(u: Pick<UpcomingDate, 'label' | 'years'>): string {
  if (u.years === null || u.years <= 0) return u.label;
  if (u.label.includes('生日')) return `${u.years} 岁${u.label}`;
  return `${u.label} ${u.years} 周年`;
}

export function inDaysText(inDays: number): string {
  if (inDays === 0) return '今天';
  if (inDays === 1) return '明天';
  return `${inDays} 天后`;
}

// "1 月 5 日" etc. for the shown date.
export function monthDay(iso: string): string {
  const [, m, d] = iso.split('-').map(Number);
  return `${m} 月 ${d} 日`;
}

export const LUNAR_MONTHS = ['正月', '二月', '三月', '四月', '五月', '六月', '七月', '八月', '九月', '十月', '冬月', '腊月'];

export function lunarDayName(day: number): string {
  const digits = ['', '一', '二', '三', '四', '五', '六', '七', '八', '九'];
  if (day === 10) return '初十';
  if (day === 20) return '二十';
  if (day === 30) return '三十';
  const tens = day < 10 ? '初' : day < 20 ? '十' : '廿';
  return tens + digits[day % 10];
}

// How a remembered date reads: "1990 年 8 月 15 日", "农历八月十五", "农历 2020 年闰四月初十".
export function contactDateText(d: Pick<ContactDate, 'month' | 'day' | 'year' | 'lunar' | 'leap_month'>): string {
  if (d.lunar) {
    const year = d.year === null ? '' : ` ${d.year} 年`;
    return `农历${year}${d.leap_month ? '闰' : ''}${LUNAR_MONTHS[d.month - 1]}${lunarDayName(d.day)}`;
  }
  return `${d.year === null ? '' : `${d.year} 年 `}${d.month} 月 ${d.day} 日`;
}

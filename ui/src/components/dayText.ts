// The one rule for a typed calendar day, in every date field: a real day of
// the Gregorian calendar, written 2026-12-01; 2026/12/01, 2026.12.01 and
// 20261201 are read as the same day. Anything else is refused with a reason
// ("日期无效: …") and nothing is saved.

export type DayReading = { ok: true; day: string } | { ok: false; problem: string };

const pad = (n: number, width = 2) => String(n).padStart(width, '0');

const SEPARATED = /^(\d{4})[-/.](\d{1,2})[-/.](\d{1,2})$/;
const COMPACT = /^(\d{4})(\d{2})(\d{2})$/;

export function daysInMonth(year: number, month: number): number {
  return new Date(Date.UTC(year, month, 0)).getUTCDate();
}

const invalid = (reason: string): DayReading => ({ ok: false, problem: `日期无效: ${reason}` });

export function readDay(text: string): DayReading {
  const typed = text.trim();
  if (typed === '') return invalid('请填写日期');
  const parts = SEPARATED.exec(typed) ?? COMPACT.exec(typed);
  if (!parts) return invalid(`${typed} 不是 YYYY-MM-DD 格式的日期`);
  const [year, month, day] = [Number(parts[1]), Number(parts[2]), Number(parts[3])];
  if (year < 1) return invalid('年份应在 1 到 9999 之间');
  if (month < 1 || month > 12) return invalid('月份应在 1 到 12 之间');
  const last = daysInMonth(year, month);
  if (day < 1 || day > last) {
    const leapHint = month === 2 && day === 29 ? `${year} 年 ` : '';
    return invalid(`${leapHint}${month} 月没有 ${day} 日`);
  }
  return { ok: true, day: `${pad(year, 4)}-${pad(month)}-${pad(day)}` };
}

const LEADING_INTEGER = /^[+-]?\d+/;

// The bounds of the auto-lock time: up to a day.
export const AUTO_LOCK_MAX_MINUTES = 1440;
export const AUTO_LOCK_RANGE_TEXT = '请输入 0 到 1440 之间的分钟数';

// The integer formed by the text's leading digits (with an optional sign);
// a fraction or anything after the digits is dropped, and text without
// leading digits, an emptied field included, counts as 0.
export function parseAutoLockInput(text: string): number {
  const match = LEADING_INTEGER.exec(text);
  if (!match) return 0;
  const value = Number(match[0]);
  // "-0" is plain 0, so the field shows "0" and compares equal to it.
  return value === 0 ? 0 : value;
}

// What the field shows for a text being typed: the leading digits alone, or
// the text untouched while it is only a sign or empty.
export function shownAutoLockText(text: string): string {
  if (text === '' || text === '-' || text === '+') return text;
  return String(parseAutoLockInput(text));
}

export function autoLockInRange(minutes: number): boolean {
  return Number.isInteger(minutes) && minutes >= 0 && minutes <= AUTO_LOCK_MAX_MINUTES;
}

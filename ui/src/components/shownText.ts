// How a record's references and dates read in every list.

// A contact the loaded list does not hold (not yet loaded, or gone).
export const UNKNOWN_NAME = '未知';

// Dates may carry a time part; only the calendar date is shown. Counted in
// characters, so a stray non-BMP character is never cut in half.
export function shownDate(date: string): string {
  return Array.from(date).slice(0, 10).join('');
}

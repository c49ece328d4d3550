import { parseDateValue } from './vcardDates';

// A date as address books write it in a CSV cell: "1990-08-15" and
// "--08-15" (Google), "8/15/1990" (Outlook), "1990/8/15" and "1990年8月15日"
// (Chinese programs), "15.8.1990" (European Outlook). Outlook's "0/0/00"
// is its empty date. Null when the cell is no date.
export function parseCellDate(cell: string): { year: number | null; month: number; day: number } | null | 'empty' {
  const text = cell.trim();
  if (/^0{1,2}\/0{1,2}\/0{2,4}$/.test(text)) return 'empty';
  const iso = parseDateValue(text);
  if (iso) return iso;
  const us = /^(\d{1,2})\/(\d{1,2})\/(\d{4})$/.exec(text);
  const chinese = /^(\d{4})[/.年](\d{1,2})[/.月](\d{1,2})日?$/.exec(text);
  const european = /^(\d{1,2})\.(\d{1,2})\.(\d{4})$/.exec(text);
  const [month, day, year] = us
    ? [us[1], us[2], us[3]]
    : chinese
      ? [chinese[2], chinese[3], chinese[1]]
      : european
        ? [european[2], european[1], european[3]]
        : [];
  if (year === undefined) return null;
  return valid(Number(year), Number(month), Number(day));
}

function valid(year: number, month: number, day: number) {
  if (month < 1 || month > 12 || day < 1 || day > 31) return null;
  return { year: year as number | null, month, day };
}

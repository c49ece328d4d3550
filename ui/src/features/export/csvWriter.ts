import type { Contact } from '../../api/types';
import { guardFormula } from '../import/csvFormula';

// Contacts as a CSV that Chinese Excel opens as UTF-8: a byte order mark,
// then the header and one row per contact, CRLF line ends, cells quoted
// where they hold a comma, a quote or a line break, formulas made harmless.
export const CSV_HEADER = ['姓名', '电话', '邮箱', '公司', '职位', '标签', '备注'];

function cell(value: string): string {
  const text = guardFormula(value);
  return /[",\t\r\n]/.test(text) || /^\s|\s$/.test(text) ? `"${text.replace(/"/g, '""')}"` : text;
}

export function contactsToCsv(contacts: Contact[]): string {
  const rows = [CSV_HEADER.join(',')];
  for (const c of contacts) {
    rows.push([c.name, c.phone, c.email, c.company, c.position, c.tags, c.notes].map((v) => cell(v ?? '')).join(','));
  }
  return `\uFEFF${rows.join('\r\n')}\r\n`;
}

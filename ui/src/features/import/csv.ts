import Papa from 'papaparse';
import { type ContactDraft, emptyDraft, joinName, nameOf, tagsFrom } from './contactDraft';
import { parseCellDate } from './csvDates';
import { unguardCell } from './csvFormula';
import { type ColumnTarget, noteLabelOf, phoneLabelOf, TARGET_LABELS, typeColumnOf } from './csvHeaders';
import { addressText, NOTE_WHAT, noteLine, typeLabel } from './noteLabels';
import type { Problem } from './parsedFile';
import { ANNIVERSARY_LABEL, BIRTHDAY_LABEL, type DraftDate } from './vcardDates';

export interface CsvTable {
  headers: string[];
  // Each data row with the line it starts on.
  rows: { line: number; cells: string[] }[];
  problems: Problem[];
}

// Reads the table: comma, semicolon or tab, found by papaparse. Rows with
// more or fewer cells than the header are listed as problems and left out.
export function readCsv(text: string): CsvTable | { fatal: string } {
  const body = text.startsWith('\uFEFF') ? text.slice(1) : text;
  const result = Papa.parse<string[]>(body, {
    delimitersToGuess: [',', ';', '\t'],
    skipEmptyLines: 'greedy',
  });
  const data = result.data;
  if (data.length === 0 || data[0].every((h) => h.trim() === '')) return { fatal: '文件里没有表头' };
  if (data.length === 1 && data[0].length === 1 && body.length > 1000) return { fatal: '不是 CSV 表格' };
  // The line each row starts on, from the text papaparse read.
  const starts = rowLines(body, data.length);
  const headers = data[0].map((h) => h.trim());
  const rows: CsvTable['rows'] = [];
  const problems: Problem[] = [];
  for (const e of result.errors) {
    if (e.type === 'Quotes' && e.row !== undefined) {
      problems.push({ line: starts[e.row + 1] ?? 0, text: '引号没有配对' });
    }
  }
  const badQuoteRows = new Set(result.errors.filter((e) => e.type === 'Quotes').map((e) => e.row));
  for (let r = 1; r < data.length; r++) {
    const cells = data[r];
    const line = starts[r] ?? 0;
    if (badQuoteRows.has(r - 1)) continue;
    if (cells.length !== headers.length) {
      problems.push({ line, text: `有 ${cells.length} 列，表头有 ${headers.length} 列` });
      continue;
    }
    rows.push({ line, cells });
  }
  return { headers, rows, problems };
}

// The line on which each of the first `count` records starts. Quoted cells
// may hold line breaks, so the lines are counted along the text with the
// same quoting rules; blank lines are skipped as papaparse skips them.
function rowLines(text: string, count: number): number[] {
  const starts: number[] = [];
  let line = 1;
  let inQuotes = false;
  let atRowStart = true;
  for (let i = 0; i < text.length && starts.length <= count; i++) {
    const c = text[i];
    if (atRowStart && c !== '\n' && c !== '\r') {
      starts.push(line);
      atRowStart = false;
    }
    if (c === '"') inQuotes = !inQuotes;
    else if (c === '\n' || c === '\r') {
      if (c === '\r' && text[i + 1] === '\n') i++;
      line++;
      if (!inQuotes) atRowStart = true;
    }
  }
  return starts;
}

// Google writes several values in one cell: "a ::: b".
const valuesOf = (cell: string) => cell.split(/\s*:::\s*/).filter((v) => v !== '');

// One row as a contact, the columns taken as `targets` says. A name in
// parts is joined; what has no field (extra numbers and addresses, web
// pages, a department, ...) goes to the notes under its label; birthday and
// anniversary columns become dates.
export function rowToDraft(headers: string[], targets: ColumnTarget[], cells: string[]): ContactDraft {
  const draft = emptyDraft();
  const name = { given: '', middle: '', family: '' };
  const tags: string[] = [];
  const notes: string[] = [];
  const extraPhones: string[] = [];
  const extraEmails: string[] = [];
  const labelled: string[] = [];
  const addresses = new Map<string, string[]>();
  const dateNotes: string[] = [];
  const dates: DraftDate[] = [];
  for (let c = 0; c < headers.length; c++) {
    // Line breaks inside a cell are stored as the store keeps them: \n.
    const value = unguardCell(cells[c] ?? '').trim().replace(/\r\n?/g, '\n');
    if (value === '') continue;
    const target = targets[c];
    const typeColumn = typeColumnOf(headers[c], headers);
    // Google marks the primary value's type as "* Mobile".
    const typeCell = typeColumn >= 0 ? (cells[typeColumn] ?? '').replace(/^\s*\*\s*/, '').trim() : '';
    switch (target) {
      case 'skip':
        break;
      case 'given':
      case 'middle':
      case 'family':
        name[target] = name[target] ? `${name[target]} ${value}` : value;
        break;
      case 'tags':
        tags.push(value);
        break;
      case 'notes': {
        const label = noteLabelOf(headers[c]);
        if (label === null) {
          notes.push(value);
          break;
        }
        const type = typeCell ? typeLabel([typeCell], label) : '';
        if (label.startsWith(NOTE_WHAT.address)) {
          const key = type ? `${label}（${type}）` : label;
          if (!addresses.has(key)) addresses.set(key, []);
          addresses.get(key)!.push(...valuesOf(value));
          break;
        }
        for (const v of valuesOf(value)) labelled.push(noteLine(label, type, v));
        break;
      }
      case 'phone':
      case 'email': {
        const what = target === 'phone' ? NOTE_WHAT.phone : NOTE_WHAT.email;
        const label = typeCell ? typeLabel([typeCell], what) : target === 'phone' ? phoneLabelOf(headers[c]) : '';
        for (const v of valuesOf(value)) {
          if (draft[target] === '') draft[target] = v;
          else (target === 'phone' ? extraPhones : extraEmails).push(noteLine(what, label, v));
        }
        break;
      }
      case 'birthday':
      case 'anniversary': {
        const label =
          target === 'birthday'
            ? BIRTHDAY_LABEL
            : typeCell && !/^anniversary$/i.test(typeCell)
              ? typeLabel([typeCell], ANNIVERSARY_LABEL)
              : ANNIVERSARY_LABEL;
        const parsed = parseCellDate(value);
        if (parsed === 'empty') break;
        if (parsed === null) dateNotes.push(noteLine(label, '', value));
        else dates.push({ label, ...parsed, lunar: false, leap_month: false });
        break;
      }
      default:
        if (draft[target] === '') draft[target] = value;
        else labelled.push(noteLine(TARGET_LABELS[target], '', value));
    }
  }
  const written = draft.name || joinName(name.family, [name.given, name.middle].filter((s) => s !== '').join(' '));
  draft.name = nameOf(written, draft);
  draft.tags = tagsFrom(tags);
  const addressLines = [...addresses].map(([label, pieces]) => noteLine(label, '', addressText(pieces)));
  draft.notes = [...notes, ...extraPhones, ...extraEmails, ...labelled, ...addressLines, ...dateNotes].join('\n');
  if (dates.length > 0) draft.dates = dates;
  return draft;
}

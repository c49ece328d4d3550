import Papa from 'papaparse';
import { type ContactDraft, emptyDraft, joinName, tagsFrom } from './contactDraft';
import type { ColumnTarget } from './csvHeaders';
import type { Problem } from './parsedFile';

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

// One row as a contact, the columns taken as `targets` says. A name in
// parts is joined; extra phone and e-mail columns go to the notes.
export function rowToDraft(headers: string[], targets: ColumnTarget[], cells: string[]): ContactDraft {
  const draft = emptyDraft();
  let given = '';
  let family = '';
  const tags: string[] = [];
  const notes: string[] = [];
  const extra: string[] = [];
  for (let c = 0; c < headers.length; c++) {
    const value = (cells[c] ?? '').trim();
    if (value === '') continue;
    const target = targets[c];
    switch (target) {
      case 'skip':
        break;
      case 'given':
        given = given ? `${given} ${value}` : value;
        break;
      case 'family':
        family = family ? `${family} ${value}` : value;
        break;
      case 'tags':
        tags.push(value);
        break;
      case 'notes':
        notes.push(value);
        break;
      case 'phone':
      case 'email':
        if (draft[target] === '') draft[target] = value;
        else extra.push(`${headers[c]}: ${value}`);
        break;
      default:
        if (draft[target] === '') draft[target] = value;
    }
  }
  if (draft.name === '') draft.name = joinName(family, given);
  draft.tags = tagsFrom(tags);
  draft.notes = [...notes, ...extra].join('\n');
  return draft;
}

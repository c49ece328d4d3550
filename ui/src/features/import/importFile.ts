import { type ContactDraft, draftProblem } from './contactDraft';
import { type CsvTable, readCsv, rowToDraft } from './csv';
import { type ColumnTarget, mapHeaders } from './csvHeaders';
import { decodeText } from './decodeText';
import { type ExportDocument, readExport } from './kinloomJson';
import type { DraftRow, Problem } from './parsedFile';
import { splitCards } from './vcard';
import { type Progress, readCards } from './vcardPool';

// One chosen file as read: its contacts (or an export's records) and its
// problems; `fatal` when it cannot be read at all.
export type ParsedFile =
  | { name: string; kind: 'fatal'; fatal: string }
  | { name: string; kind: 'vcard'; rows: DraftRow[]; problems: Problem[] }
  | { name: string; kind: 'csv'; table: CsvTable; targets: ColumnTarget[] }
  | { name: string; kind: 'json'; doc: ExportDocument };


function kindOf(name: string, text: string): 'vcard' | 'csv' | 'json' {
  const lower = name.toLowerCase();
  if (lower.endsWith('.vcf') || lower.endsWith('.vcard')) return 'vcard';
  if (lower.endsWith('.json')) return 'json';
  if (lower.endsWith('.csv')) return 'csv';
  const start = text.trimStart().slice(0, 20).toUpperCase();
  if (start.startsWith('BEGIN:VCARD')) return 'vcard';
  if (start.startsWith('{')) return 'json';
  return 'csv';
}

async function readVcard(name: string, text: string, progress?: Progress): Promise<ParsedFile> {
  const cards = splitCards(text);
  if (cards.length === 0) return { name, kind: 'fatal', fatal: '文件里没有名片（BEGIN:VCARD）' };
  const rows: DraftRow[] = [];
  const problems: Problem[] = [];
  const read = await readCards(cards, progress);
  for (let i = 0; i < cards.length; i++) {
    const result = read[i];
    if ('problem' in result) problems.push({ line: cards[i].line, text: result.problem });
    else rows.push({ line: cards[i].line, draft: result.draft });
  }
  return { name, kind: 'vcard', rows, problems };
}

export async function parseFile(name: string, bytes: Uint8Array, progress?: Progress): Promise<ParsedFile> {
  const decoded = decodeText(bytes);
  if (!decoded.ok) return { name, kind: 'fatal', fatal: decoded.problem };
  const text = decoded.text;
  switch (kindOf(name, text)) {
    case 'vcard':
      return readVcard(name, text, progress);
    case 'json': {
      const doc = readExport(text);
      return 'fatal' in doc ? { name, kind: 'fatal', fatal: doc.fatal } : { name, kind: 'json', doc };
    }
    case 'csv': {
      const table = readCsv(text);
      if ('fatal' in table) return { name, kind: 'fatal', fatal: table.fatal };
      return { name, kind: 'csv', table, targets: mapHeaders(table.headers) };
    }
  }
}

// The contacts a file gives and its problems; rows without a usable name
// are listed as problems and left out.
export function draftsOf(file: ParsedFile): { rows: DraftRow[]; problems: Problem[] } {
  let rows: DraftRow[] = [];
  let problems: Problem[] = [];
  if (file.kind === 'fatal') return { rows, problems: [{ line: 0, text: file.fatal }] };
  if (file.kind === 'json') return { rows, problems };
  if (file.kind === 'vcard') {
    rows = file.rows;
    problems = [...file.problems];
  } else {
    const { headers, rows: tableRows } = file.table;
    problems = [...file.table.problems];
    rows = tableRows.map((r) => ({ line: r.line, draft: rowToDraft(headers, file.targets, r.cells) }));
  }
  const kept: DraftRow[] = [];
  for (const row of rows) {
    const problem = draftProblem(row.draft);
    if (problem) problems.push({ line: row.line, text: problem });
    else kept.push(row);
  }
  problems.sort((a, b) => a.line - b.line);
  return { rows: kept, problems };
}

export interface ImportData {
  contacts: (ContactDraft | ExportDocument['contacts'][number])[];
  relations: ExportDocument['relations'];
  interactions: ExportDocument['interactions'];
}

// Everything the chosen files give, as one batch for the core.
export function batchOf(files: ParsedFile[]): ImportData {
  const data: ImportData = { contacts: [], relations: [], interactions: [] };
  for (const file of files) {
    if (file.kind === 'json') {
      data.contacts.push(...file.doc.contacts);
      data.relations.push(...file.doc.relations);
      data.interactions.push(...file.doc.interactions);
    } else {
      // The dates go separately, once the contacts exist (datedDraftsOf).
      for (const row of draftsOf(file).rows) {
        const { dates: _dates, ...contact } = row.draft;
        data.contacts.push(contact);
      }
    }
  }
  return data;
}

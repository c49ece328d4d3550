import { type ContactDraft, draftLabel, draftProblem } from './contactDraft';
import { type CsvTable, readCsv, rowToDraft } from './csv';
import { type ColumnTarget, mapHeaders } from './csvHeaders';
import { decodeText, type EncodingChoice } from './decodeText';
import { type ExportDocument, readExport } from './kinloomJson';
import type { DraftRow, Problem } from './parsedFile';
import { splitCards } from './vcard';
import { unfoldBytes } from './vcardSyntax';
import { type Progress, readCards } from './vcardPool';

// One chosen file as read: its contacts (or an export's records) and its
// problems; `fatal` when it cannot be read at all.
export type ParsedFile =
  | { name: string; kind: 'fatal'; fatal: string }
  | { name: string; kind: 'vcard'; rows: DraftRow[]; problems: Problem[]; decoding: Decoding }
  | { name: string; kind: 'csv'; table: CsvTable; targets: ColumnTarget[]; decoding: Decoding }
  | { name: string; kind: 'json'; doc: ExportDocument };

// How the text was decoded, and the bytes, to decode again as the person
// chooses when the detection was not sure.
export interface Decoding {
  bytes: Uint8Array;
  encoding: string;
  confident: boolean;
  choice: EncodingChoice;
}

const VCARD_START = 'BEGIN:VCARD';

// A vCard by its first bytes, whatever its name.
function startsAsVcard(bytes: Uint8Array): boolean {
  let i = bytes[0] === 0xef && bytes[1] === 0xbb && bytes[2] === 0xbf ? 3 : 0;
  while (i < bytes.length && (bytes[i] === 0x20 || bytes[i] === 0x09 || bytes[i] === 0x0d || bytes[i] === 0x0a)) i++;
  for (let k = 0; k < VCARD_START.length; k++) {
    if ((bytes[i + k] ?? 0) !== VCARD_START.charCodeAt(k) && (bytes[i + k] ?? 0) !== VCARD_START.toLowerCase().charCodeAt(k))
      return false;
  }
  return true;
}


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

async function readVcard(name: string, text: string, decoding: Decoding, progress?: Progress): Promise<ParsedFile> {
  const cards = splitCards(text);
  if (cards.length === 0) return { name, kind: 'fatal', fatal: '文件里没有名片（BEGIN:VCARD）' };
  const rows: DraftRow[] = [];
  const problems: Problem[] = [];
  const read = await readCards(cards, progress);
  for (let i = 0; i < cards.length; i++) {
    const result = read[i];
    const { line, index } = cards[i];
    if ('problem' in result) problems.push({ line, text: result.problem, card: { index, label: result.label } });
    else rows.push({ line, draft: result.draft, card: { index, label: '' } });
  }
  return { name, kind: 'vcard', rows, problems, decoding };
}

// `choice` is the encoding the person chose in the preview, if any.
export async function parseFile(
  name: string,
  bytes: Uint8Array,
  progress?: Progress,
  choice: EncodingChoice = 'auto',
): Promise<ParsedFile> {
  // A vCard's folds are undone on the bytes, so a fold inside a character does no harm.
  const vcard = /\.(vcf|vcard)$/i.test(name) || startsAsVcard(bytes);
  const decoded = decodeText(vcard ? unfoldBytes(bytes) : bytes, choice);
  if (!decoded.ok) return { name, kind: 'fatal', fatal: decoded.problem };
  const text = decoded.text;
  const decoding: Decoding = { bytes, encoding: decoded.encoding, confident: decoded.confident, choice };
  switch (kindOf(name, text)) {
    case 'vcard':
      return readVcard(name, text, decoding, progress);
    case 'json': {
      const doc = readExport(text);
      return 'fatal' in doc ? { name, kind: 'fatal', fatal: doc.fatal } : { name, kind: 'json', doc };
    }
    case 'csv': {
      const table = readCsv(text);
      if ('fatal' in table) return { name, kind: 'fatal', fatal: table.fatal };
      return { name, kind: 'csv', table, targets: mapHeaders(table.headers), decoding };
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
    if (!problem) kept.push(row);
    else if (row.card) problems.push({ line: row.line, text: problem, card: { ...row.card, label: draftLabel(row.draft) } });
    else problems.push({ line: row.line, text: problem });
  }
  problems.sort((a, b) => (a.card?.index ?? a.line) - (b.card?.index ?? b.line));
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

import ICAL from 'ical.js';
import { type ContactDraft, emptyDraft, joinName, tagsFrom } from './contactDraft';
import type { Problem } from './parsedFile';
import { vcard21To30 } from './vcard21';
import { type DraftDate, readDateProperty } from './vcardDates';

// One card's lines, BEGIN:VCARD to END:VCARD, and the line it starts on.
export interface RawCard {
  line: number;
  lines: string[];
  closed: boolean;
}

// Cuts a file into cards at their BEGIN and END lines; ical.js reads each
// card on its own, so one bad card spoils only itself.
export function splitCards(text: string): RawCard[] {
  const cards: RawCard[] = [];
  let card: RawCard | null = null;
  const lines = text.split(/\r\n|\r|\n/);
  for (let i = 0; i < lines.length; i++) {
    const line = lines[i];
    const upper = line.trim().toUpperCase();
    if (upper === 'BEGIN:VCARD') {
      if (card) cards.push(card);
      card = { line: i + 1, lines: ['BEGIN:VCARD'], closed: false };
    } else if (card && upper === 'END:VCARD') {
      card.lines.push('END:VCARD');
      card.closed = true;
      cards.push(card);
      card = null;
    } else if (card) {
      card.lines.push(line);
    }
  }
  if (card) cards.push(card);
  return cards;
}

// A jCard property: [name, params, type, ...values].
type JProperty = [string, Record<string, unknown>, string, ...unknown[]];

// ical.js reads text as vCard 4.0 escapes it; 3.0 also escapes ";" as "\;".
function textOf(value: unknown): string {
  if (Array.isArray(value)) return value.map(textOf).join(' ');
  if (typeof value === 'string') return value.replace(/\\;/g, ';');
  return value == null ? '' : String(value);
}

function valuesOf(p: JProperty): unknown[] {
  return p.slice(3);
}

function typesOf(p: JProperty): string[] {
  const raw = p[1].type;
  const list = Array.isArray(raw) ? raw : raw == null ? [] : [raw];
  return list.flatMap((t) => String(t).split(',')).map((t) => t.trim().toLowerCase());
}

const TYPE_LABELS: Record<string, string> = {
  cell: '手机',
  mobile: '手机',
  iphone: 'iPhone',
  home: '住宅',
  work: '工作',
  fax: '传真',
  main: '主要',
  pager: '寻呼机',
  other: '其他',
  internet: '',
  voice: '',
  pref: '',
  x400: '',
};

// Apple writes its own labels as "_$!<Mobile>!$_".
function cleanLabel(label: string): string {
  const m = /^_\$!<(.*)>!\$_$/.exec(label);
  return (m ? m[1] : label).trim();
}

function labelOf(p: JProperty, groupLabels: Map<string, string>): string {
  const group = p[1].group;
  if (typeof group === 'string' && groupLabels.has(group.toLowerCase())) return groupLabels.get(group.toLowerCase())!;
  const words = typesOf(p)
    .map((t) => TYPE_LABELS[t] ?? t)
    .filter((t) => t !== '');
  return words.join('、');
}

function isPreferred(p: JProperty): boolean {
  return typesOf(p).includes('pref') || p[1].pref !== undefined;
}

// The first preferred value wins (else the first); the others go to the notes.
function pick(props: JProperty[], what: string, groupLabels: Map<string, string>, extra: string[]): string {
  const filled = props.filter((p) => textOf(valuesOf(p)[0]).trim() !== '');
  if (filled.length === 0) return '';
  const chosen = filled.find(isPreferred) ?? filled[0];
  for (const p of filled) {
    if (p === chosen) continue;
    const label = labelOf(p, groupLabels);
    extra.push(`${label ? `${what}（${label}）` : what}: ${plainPhone(textOf(valuesOf(p)[0]).trim())}`);
  }
  return plainPhone(textOf(valuesOf(chosen)[0]).trim());
}

// vCard 4.0 may write a number as a tel: address.
function plainPhone(value: string): string {
  return value.replace(/^tel:/i, '');
}

export function cardToDraft(jcard: unknown): ContactDraft {
  const props = ((jcard as unknown[])[1] ?? []) as JProperty[];
  const byName = new Map<string, JProperty[]>();
  const groupLabels = new Map<string, string>();
  for (const p of props) {
    const name = p[0].toLowerCase();
    if (!byName.has(name)) byName.set(name, []);
    byName.get(name)!.push(p);
    if (name === 'x-ablabel' && typeof p[1].group === 'string') {
      groupLabels.set(p[1].group.toLowerCase(), cleanLabel(textOf(valuesOf(p)[0])));
    }
  }
  const all = (name: string) => byName.get(name) ?? [];
  const first = (name: string) => all(name)[0];
  const draft = emptyDraft();

  draft.name = textOf(first('fn') ? valuesOf(first('fn')!).map(textOf).join(',') : '').trim();
  if (draft.name === '' && first('n')) {
    const n = valuesOf(first('n')!)[0];
    const parts = Array.isArray(n) ? n : [n];
    draft.name = joinName(textOf(parts[0]), textOf(parts[1]));
  }
  const extra: string[] = [];
  draft.phone = pick(all('tel'), '电话', groupLabels, extra);
  draft.email = pick(all('email'), '邮箱', groupLabels, extra);
  const org = first('org');
  if (org) {
    const v = valuesOf(org)[0];
    draft.company = textOf(Array.isArray(v) ? v[0] : v).trim();
  }
  draft.position = textOf(first('title') ? valuesOf(first('title')!)[0] : '').trim();
  draft.tags = tagsFrom(all('categories').flatMap((p) => valuesOf(p).map(textOf)));
  const dates: DraftDate[] = [];
  for (const p of props) {
    const read = readDateProperty(p[0].toLowerCase(), p[1], valuesOf(p)[0]);
    if (read === null) continue;
    if ('unreadable' in read) extra.push(`${read.unreadable}: ${textOf(valuesOf(p)[0]).trim()}`);
    else dates.push(read);
  }
  if (dates.length > 0) draft.dates = dates;
  const notes = all('note').map((p) => valuesOf(p).map(textOf).join(',').trim());
  draft.notes = [...notes, ...extra].filter((s) => s !== '').join('\n');
  return draft;
}

export interface VcardResult {
  drafts: { line: number; draft: ContactDraft }[];
  problems: Problem[];
}

function versionOf(card: RawCard): string {
  for (const line of card.lines) {
    const m = /^VERSION:\s*(\S+)/i.exec(line.trim());
    if (m) return m[1];
  }
  return '';
}

// The properties the import reads. ical.js sees only these: the others
// (photos of kilobytes of Base64 over many folded lines, addresses, social
// profiles, ...) are ignored anyway, and one malformed among them must not
// spoil the card.
const READ = new Set([
  'BEGIN',
  'END',
  'VERSION',
  'FN',
  'N',
  'TEL',
  'EMAIL',
  'ORG',
  'TITLE',
  'CATEGORIES',
  'NOTE',
  'X-ABLABEL',
  'BDAY',
  'ANNIVERSARY',
  'X-ANNIVERSARY',
  'X-KINLOOM-DATE',
]);

function propertyName(line: string): string {
  const m = /^(?:[^.:;]+\.)?([^.:;]+)[;:]/.exec(line);
  return m ? m[1].toUpperCase() : '';
}

function readLinesOnly(lines: string[]): string[] {
  const out: string[] = [];
  let skipping = false;
  for (const line of lines) {
    // A folded line goes with the property it continues.
    if (line.startsWith(' ') || line.startsWith('\t')) {
      if (!skipping) out.push(line);
      continue;
    }
    // A line that is no property at all stays: ical.js says what is wrong.
    const name = propertyName(line);
    skipping = name !== '' && !READ.has(name);
    if (!skipping) out.push(line);
  }
  return out;
}

export type CardResult = { draft: ContactDraft } | { problem: string };

export function readCard(card: RawCard): CardResult {
  if (!card.closed) return { problem: '名片没有结束（缺少 END:VCARD）' };
  const text = versionOf(card) === '2.1' ? vcard21To30(card.lines) : readLinesOnly(card.lines).join('\r\n');
  let parsed: unknown;
  try {
    parsed = ICAL.parse(text);
  } catch (e) {
    return { problem: `无法读取这张名片（${e instanceof Error ? e.message : String(e)}）` };
  }
  return { draft: cardToDraft(parsed) };
}

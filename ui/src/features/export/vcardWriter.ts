import type { Contact } from '../../api/types';
import { type DraftDate, dateLines } from '../import/vcardDates';

// Contacts as vCard 3.0: UTF-8, CRLF line ends, lines folded at 75 octets,
// text values escaped, tags as CATEGORIES, and the pinyin of a name (where
// one is known) as X-PHONETIC-LAST-NAME / X-PHONETIC-FIRST-NAME, which
// phones sort Chinese names by. Remembered dates as BDAY, ANNIVERSARY and
// X-KINLOOM-DATE (see vcardDates). Each card carries the contact's id as its
// UID and the time of its last change as REV, so an address book that
// receives it again knows it for the same card.

// The pinyin of a contact's whole name, syllables separated by spaces
// ("huang xiao ming"), or nothing when none is known.
export type PinyinOf = (contact: Contact) => string | undefined;

// A `pinyin` field on the record is used when the store has one.
export const recordPinyin: PinyinOf = (c) => {
  const value = (c as Contact & { pinyin?: unknown }).pinyin;
  return typeof value === 'string' && value.trim() !== '' ? value : undefined;
};

const HAN = /^[\p{Script=Han}·]+$/u;
const COMPOUND_SURNAMES = new Set([
  '欧阳', '司马', '上官', '诸葛', '东方', '皇甫', '尉迟', '公孙', '慕容', '长孙',
  '宇文', '司徒', '夏侯', '轩辕', '令狐', '端木', '独孤', '南宫', '西门', '澹台',
]);

// Family and given name: 黄小明 → 黄 + 小明 (欧阳娜娜 → 欧阳 + 娜娜);
// Grace Hopper → Hopper + Grace; a single word is the given name.
export function splitName(name: string): { family: string; given: string } {
  const n = name.trim();
  if (HAN.test(n) && [...n].length >= 2) {
    const chars = [...n];
    const two = chars.slice(0, 2).join('');
    const k = chars.length >= 3 && COMPOUND_SURNAMES.has(two) ? 2 : 1;
    return { family: chars.slice(0, k).join(''), given: chars.slice(k).join('') };
  }
  const words = n.split(/\s+/).filter((w) => w !== '');
  if (words.length < 2) return { family: '', given: n };
  return { family: words[words.length - 1], given: words.slice(0, -1).join(' ') };
}

export function escapeText(text: string): string {
  return text
    .replace(/\\/g, '\\\\')
    .replace(/\r\n|\r|\n/g, '\\n')
    .replace(/,/g, '\\,')
    .replace(/;/g, '\\;');
}

const encoder = new TextEncoder();

// Folds a content line into pieces of at most 75 octets, never inside a
// character; each continuation starts with one space.
export function foldLine(line: string): string {
  if (encoder.encode(line).length <= 75) return line;
  const pieces: string[] = [];
  let piece = '';
  let octets = 0;
  for (const ch of line) {
    const size = encoder.encode(ch).length;
    const limit = pieces.length === 0 ? 75 : 74;
    if (octets + size > limit) {
      pieces.push(piece);
      piece = '';
      octets = 0;
    }
    piece += ch;
    octets += size;
  }
  pieces.push(piece);
  return pieces.join('\r\n ');
}

// The phonetic halves, syllables matched to the name's characters when
// they can be; otherwise the whole reading goes to the family name.
function phonetic(name: string, family: string, pinyin: string): { last: string; first: string } {
  const syllables = pinyin.trim().split(/\s+/);
  const chars = [...name.trim()];
  if (HAN.test(name.trim()) && syllables.length === chars.length) {
    const k = [...family].length;
    return { last: syllables.slice(0, k).join(' '), first: syllables.slice(k).join(' ') };
  }
  return { last: pinyin.trim(), first: '' };
}

// "2027-01-05T14:02:00.123+00:00" → "20270105T140200Z".
// A time that cannot be read gives the present.
export function revOf(updatedAt: string | undefined): string {
  const at = new Date(String(updatedAt ?? '').replace(/(\.\d{3})\d+/, '$1'));
  const time = Number.isNaN(at.getTime()) ? new Date() : at;
  return `${time.toISOString().slice(0, 19).replace(/[-:]/g, '')}Z`;
}

export function contactToVcard(c: Contact, pinyin?: string, dates: readonly DraftDate[] = []): string {
  const { family, given } = splitName(c.name);
  const lines = [
    'BEGIN:VCARD',
    'VERSION:3.0',
    `UID:${escapeText(c.id)}`,
    `FN:${escapeText(c.name)}`,
    `N:${escapeText(family)};${escapeText(given)};;;`,
  ];
  if (pinyin) {
    const p = phonetic(c.name, family, pinyin);
    if (p.first) lines.push(`X-PHONETIC-FIRST-NAME:${escapeText(p.first)}`);
    if (p.last) lines.push(`X-PHONETIC-LAST-NAME:${escapeText(p.last)}`);
  }
  if (c.phone) lines.push(`TEL:${c.phone.replace(/[\r\n]+/g, ' ')}`);
  if (c.email) lines.push(`EMAIL;TYPE=INTERNET:${escapeText(c.email)}`);
  if (c.company) lines.push(`ORG:${escapeText(c.company)}`);
  if (c.position) lines.push(`TITLE:${escapeText(c.position)}`);
  const tags = c.tags
    .split(',')
    .map((t) => t.trim())
    .filter((t) => t !== '');
  if (tags.length > 0) lines.push(`CATEGORIES:${tags.map(escapeText).join(',')}`);
  lines.push(...dateLines(dates));
  if (c.notes) lines.push(`NOTE:${escapeText(c.notes)}`);
  lines.push(`REV:${revOf(c.updated_at)}`, 'END:VCARD');
  return `${lines.map(foldLine).join('\r\n')}\r\n`;
}

// A contact's dates; none by default.
export type DatesOf = (contact: Contact) => readonly DraftDate[] | undefined;

export function contactsToVcard(
  contacts: Contact[],
  pinyinOf: PinyinOf = recordPinyin,
  datesOf: DatesOf = () => undefined,
): string {
  return contacts.map((c) => contactToVcard(c, pinyinOf(c), datesOf(c))).join('');
}

import type { Contact } from '../../api/types';
import { matchPinyin, normalizePinyin } from './pinyin';

type Searchable = Pick<Contact, 'name' | 'company' | 'position' | 'tags' | 'phone' | 'email'>;
// A contact's stored (or computed) full pinyin: "zhang san".
export type PinyinLookup<T> = (contact: T) => string;

// The rule is the core's too (search_all, core/db/contact_search.cpp): both
// sides run the cases of tests/data/search/contacts.json. A query, trimmed,
// with ASCII letters in either case and full-width ASCII as ASCII, is found
// in the name, company, position, e-mail or one tag; read as pinyin when it
// is letters only; and, when it reads as a phone number, among the phone's
// digits.

// Unicode's White_Space, as the core trims.
const EDGE_SPACE = /^[\t-\r \u0085\u00a0\u1680\u2000-\u200a\u2028\u2029\u202f\u205f\u3000]+|[\t-\r \u0085\u00a0\u1680\u2000-\u200a\u2028\u2029\u202f\u205f\u3000]+$/g;
const NEEDS_FOLDING = /[A-Z\uff01-\uff5e\u3000]/;

export function foldText(text: string): string {
  if (!NEEDS_FOLDING.test(text)) return text;
  let out = '';
  for (const ch of text) {
    let cp = ch.codePointAt(0) ?? 0;
    if (cp >= 0xff01 && cp <= 0xff5e) cp -= 0xfee0;
    if (cp === 0x3000) cp = 0x20;
    if (cp >= 65 && cp <= 90) cp += 32;
    out += String.fromCodePoint(cp);
  }
  return out;
}

const PINYIN_LETTERS = /^[a-z]+$/;
const PHONE_DIGITS = /^[0-9]{3,}$/;

export interface ContactQuery {
  text: string;
  // The text as pinyin (letters only), or null.
  pinyin: string | null;
  // The digits of a text that reads as a phone number, or null.
  phone: string | null;
}

export function contactQuery(raw: string): ContactQuery {
  const text = foldText(raw.replace(EDGE_SPACE, ''));
  const pinyin = normalizePinyin(text).replace(/ /g, '');
  let digits = text.replace(/[ ()-]/g, '');
  if (digits.startsWith('+86')) digits = digits.slice(3);
  else if (digits.startsWith('0086')) digits = digits.slice(4);
  return {
    text,
    pinyin: PINYIN_LETTERS.test(pinyin) ? pinyin : null,
    phone: PHONE_DIGITS.test(digits) ? digits : null,
  };
}

// A contact's fields as the rule reads them: the texts one substring search
// can look through, each after a line break, so a query (which holds none)
// never runs from one into the next; a tag is a text of its own.
interface Folded {
  texts: string;
  phoneDigits: string;
}

function foldContact(c: Searchable): Folded {
  const tags = foldText(c.tags).replace(/,/g, '\n');
  return {
    texts: `${foldText(c.name)}\n${foldText(c.company)}\n${foldText(c.position)}\n${foldText(c.email)}\n${tags}`,
    phoneDigits: foldText(c.phone).replace(/[^0-9]/g, ''),
  };
}

function matchesFolded(f: Folded, full: string | null, q: ContactQuery): boolean {
  if (q.text === '') return true;
  if (f.texts.includes(q.text) && !q.text.includes('\n')) return true;
  if (q.phone !== null && f.phoneDigits.includes(q.phone)) return true;
  return full !== null && q.pinyin !== null && matchesPinyin(full, q.pinyin);
}

// Whether `text` finds the contact; `full` is its pinyin, when it has one.
export function matchesSearch(contact: Searchable, text: string, full?: string): boolean {
  return matchesFolded(foldContact(contact), full ?? null, contactQuery(text));
}

// Besides the characters: the name's pinyin, read case-insensitively with or
// without spaces, as initials or as a mix ("zhangsan", "zhang san", "zs",
// "zhangs"), ü typed as v. `query` is pinyinQuery(text).
export function matchesPinyin(full: string, query: string): boolean {
  if (query === '' || !full.includes(query[0])) return false;
  // One letter reads as any syllable's first: a first keystroke on an empty
  // field checks every contact, so it is answered without the syllable walk.
  if (query.length === 1) return full.startsWith(query) || full.includes(` ${query}`);
  return matchPinyin(full, query) !== null;
}

// The contacts `text` finds, in their order; an empty (or blank) text, everyone.
export function filterContacts<T extends Searchable>(
  contacts: readonly T[],
  text: string,
  pinyin?: PinyinLookup<T>,
): readonly T[] {
  const query = contactQuery(text);
  if (query.text === '') return contacts;
  return contacts.filter((c) => matchesFolded(foldContact(c), pinyin ? pinyin(c) : null, query));
}

// A filter for one list that remembers its answers along the text typed. Typing
// on narrows: a text that extends the previous one can only match contacts
// the previous one matched (the characters it contains, the syllables its
// start reads), so only those are searched again; without pinyin, any text
// containing the previous one narrows. Deleting back to a text typed before
// answers at once. Each answer equals filterContacts(contacts, text, pinyin).
// Every name's pinyin is read once per list (prepare() reads it ahead, in
// idle time), not at each keystroke.
export interface NarrowingFilter<T> {
  (text: string): readonly T[];
  prepare: () => void;
}

export function narrowingFilter<T extends Searchable>(
  contacts: readonly T[],
  pinyin?: PinyinLookup<T>,
): NarrowingFilter<T> {
  let fulls: string[] | null = null;
  const fullsOf = () => {
    fulls ??= pinyin ? contacts.map(pinyin) : [];
    return fulls;
  };
  let folded: Folded[] | null = null;
  const foldedOf = () => {
    folded ??= contacts.map(foldContact);
    return folded;
  };
  // Each text narrows the one below it; the empty text, at the bottom, answers
  // everyone. `at` holds the positions in `contacts` of the answer (null: all).
  const steps: { text: string; query: ContactQuery; at: readonly number[] | null; result: readonly T[] }[] = [
    { text: '', query: contactQuery(''), at: null, result: contacts },
  ];
  // Every contact `text` finds, `base` found: the characters it contains
  // (with pinyin, the syllables its start reads), and phone digits only where
  // the base read as a number too, its digits among them.
  const narrows = (query: ContactQuery, base: ContactQuery) => {
    if (base.text === '') return true;
    if (!(pinyin ? query.text.startsWith(base.text) : query.text.includes(base.text))) return false;
    return query.phone === null || (base.phone !== null && query.phone.includes(base.phone));
  };
  // The contacts at `from` (null: all) that `query` finds.
  const scan = (query: ContactQuery, from: readonly number[] | null) => {
    const full = pinyin && query.pinyin !== null ? fullsOf() : null;
    const fields = foldedOf();
    const at: number[] = [];
    const result: T[] = [];
    const visit = (i: number) => {
      if (matchesFolded(fields[i], full === null ? null : full[i], query)) {
        at.push(i);
        result.push(contacts[i]);
      }
    };
    if (from === null) for (let i = 0; i < contacts.length; i++) visit(i);
    else for (const i of from) visit(i);
    return { at, result };
  };
  const filter = (text: string) => {
    const query = contactQuery(text);
    if (query.text === '') return contacts;
    while (steps.length > 1 && !narrows(query, steps[steps.length - 1].query)) steps.pop();
    const base = steps[steps.length - 1];
    if (base.query.text === query.text) return base.result;
    const { at, result } = scan(query, base.at);
    steps.push({ text, query, at, result });
    return result;
  };
  // One search of the whole list, its answer dropped: the first keystroke then
  // finds every name's pinyin read, every field folded and the search's code compiled.
  return Object.assign(filter, { prepare: () => void scan(contactQuery('a'), null) });
}

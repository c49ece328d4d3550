import type { Contact } from '../../api/types';
import { matchPinyin, pinyinQuery } from './pinyin';

type Searchable = Pick<Contact, 'name' | 'company' | 'tags'>;
// A contact's stored (or computed) full pinyin: "zhang san".
export type PinyinLookup<T> = (contact: T) => string;

// Exact, case-sensitive substring match; the text is used untrimmed so a
// trailing space narrows the list the way the user typed it. The tags are
// searched as one text, so a query spanning "a,b" matches across the comma.
export function matchesSearch(contact: Searchable, text: string): boolean {
  if (text === '') return true;
  return contact.name.includes(text) || contact.company.includes(text) || contact.tags.includes(text);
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

const PINYIN_LETTERS = /^[a-z]+$/;

// `text` as pinyin is compared, or null when it cannot read as pinyin:
// syllables are letters only.
function pinyinQueryOf(text: string): string | null {
  const query = pinyinQuery(text);
  return PINYIN_LETTERS.test(query) ? query : null;
}

export function filterContacts<T extends Searchable>(
  contacts: readonly T[],
  text: string,
  pinyin?: PinyinLookup<T>,
): readonly T[] {
  if (text === '') return contacts;
  const query = pinyin ? pinyinQueryOf(text) : null;
  if (!pinyin || query === null) return contacts.filter((c) => matchesSearch(c, text));
  return contacts.filter((c) => matchesSearch(c, text) || matchesPinyin(pinyin(c), query));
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
  // Each text narrows the one below it; the empty text, at the bottom, answers
  // everyone. `at` holds the positions in `contacts` of the answer (null: all).
  const steps: { text: string; at: readonly number[] | null; result: readonly T[] }[] = [
    { text: '', at: null, result: contacts },
  ];
  const narrows = (text: string, base: string) => (pinyin ? text.startsWith(base) : text.includes(base));
  // The contacts at `from` (null: all) that `text` matches.
  const scan = (text: string, from: readonly number[] | null) => {
    const query = pinyin ? pinyinQueryOf(text) : null;
    const full = query === null ? null : fullsOf();
    const at: number[] = [];
    const result: T[] = [];
    const visit = (i: number) => {
      const c = contacts[i];
      if (matchesSearch(c, text) || (full !== null && query !== null && matchesPinyin(full[i], query))) {
        at.push(i);
        result.push(c);
      }
    };
    if (from === null) for (let i = 0; i < contacts.length; i++) visit(i);
    else for (const i of from) visit(i);
    return { at, result };
  };
  const filter = (text: string) => {
    while (steps.length > 1 && !narrows(text, steps[steps.length - 1].text)) steps.pop();
    const base = steps[steps.length - 1];
    if (base.text === text) return base.result;
    const { at, result } = scan(text, base.at);
    steps.push({ text, at, result });
    return result;
  };
  // One search of the whole list, its answer dropped: the first keystroke then
  // finds every name's pinyin read and the search's code compiled.
  return Object.assign(filter, { prepare: () => void scan('a', null) });
}

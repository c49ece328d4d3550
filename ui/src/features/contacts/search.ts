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
  return matchPinyin(full, query) !== null;
}

const PINYIN_LETTERS = /^[a-z]+$/;

export function filterContacts<T extends Searchable>(
  contacts: readonly T[],
  text: string,
  pinyin?: PinyinLookup<T>,
): readonly T[] {
  if (text === '') return contacts;
  const query = pinyin ? pinyinQuery(text) : '';
  // Syllables are letters only: any other text cannot read as pinyin.
  if (!pinyin || !PINYIN_LETTERS.test(query)) return contacts.filter((c) => matchesSearch(c, text));
  return contacts.filter((c) => matchesSearch(c, text) || matchesPinyin(pinyin(c), query));
}

// A filter for one list that remembers its last answer. Typing on narrows: a
// text that extends the previous one can only match contacts the previous one
// matched (the characters it contains, the syllables its start reads), so
// only those are searched again; without pinyin, any text containing the
// previous one narrows. Any other text searches the whole list. Each answer
// equals filterContacts(contacts, text, pinyin).
export function narrowingFilter<T extends Searchable>(
  contacts: readonly T[],
  pinyin?: PinyinLookup<T>,
): (text: string) => readonly T[] {
  let lastText = '';
  let lastResult: readonly T[] = contacts;
  return (text) => {
    const narrows = pinyin ? text.startsWith(lastText) : text.includes(lastText);
    lastResult = filterContacts(narrows ? lastResult : contacts, text, pinyin);
    lastText = text;
    return lastResult;
  };
}

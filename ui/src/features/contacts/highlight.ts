import type { Contact } from '../../api/types';
import { matchedRange, matchPinyin, pinyinQuery } from './pinyin';
import { pinyinOf } from './pinyinStore';

// The part of the name the search text matched, as [start, end) offsets: the
// typed characters where the name holds them, else the characters whose
// syllables the pinyin read.
export function highlightOf(contact: Pick<Contact, 'id' | 'name'>, text: string): [number, number] | null {
  if (text === '') return null;
  const at = contact.name.indexOf(text);
  if (at >= 0) return [at, at + text.length];
  const match = matchPinyin(pinyinOf(contact).full, pinyinQuery(text));
  return match ? matchedRange(contact.name, match) : null;
}

import type { Contact } from '../../api/types';
import { matchedRange, matchPinyin } from './pinyin';
import { pinyinOf } from './pinyinStore';
import { contactQuery, foldText } from './search';

// The part of the name the search text matched, as [start, end) offsets: the
// typed characters where the name holds them (in any case or width: folding
// keeps every offset), else the characters whose syllables the pinyin read.
export function highlightOf(contact: Pick<Contact, 'id' | 'name'>, text: string): [number, number] | null {
  const query = contactQuery(text);
  if (query.text === '') return null;
  const at = foldText(contact.name).indexOf(query.text);
  if (at >= 0) return [at, at + query.text.length];
  if (query.pinyin === null) return null;
  const match = matchPinyin(pinyinOf(contact).full, query.pinyin);
  return match ? matchedRange(contact.name, match) : null;
}

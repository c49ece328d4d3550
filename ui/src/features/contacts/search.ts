import type { Contact } from '../../api/types';

type Searchable = Pick<Contact, 'name' | 'company' | 'tags'>;

// Exact, case-sensitive substring match; the text is used untrimmed so a
// trailing space narrows the list the way the user typed it. The tags are
// searched as one text, so a query spanning "a,b" matches across the comma.
export function matchesSearch(contact: Searchable, text: string): boolean {
  if (text === '') return true;
  return contact.name.includes(text) || contact.company.includes(text) || contact.tags.includes(text);
}

export function filterContacts<T extends Searchable>(contacts: readonly T[], text: string): readonly T[] {
  if (text === '') return contacts;
  return contacts.filter((c) => matchesSearch(c, text));
}

// A filter for one list that remembers its last answer. Typing on narrows:
// a text containing the previous one can only match contacts the previous one
// matched, so only those are searched again. Any other text searches the
// whole list. Each answer equals filterContacts(contacts, text).
export function narrowingFilter<T extends Searchable>(contacts: readonly T[]): (text: string) => readonly T[] {
  let lastText = '';
  let lastResult: readonly T[] = contacts;
  return (text) => {
    lastResult = filterContacts(text.includes(lastText) ? lastResult : contacts, text);
    lastText = text;
    return lastResult;
  };
}

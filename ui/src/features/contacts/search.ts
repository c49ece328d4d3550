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

import type { Contact } from '../../api/types';
import { UNKNOWN_NAME } from '../../components';

export const UNKNOWN_COLOR = '#999';

export interface ShownContact {
  name: string;
  color: string;
}

export type ContactIndex = ReadonlyMap<string, Pick<Contact, 'name' | 'avatar_color'>>;

// Built once per contact list so each card's lookup is constant time.
export function indexContacts(contacts: readonly Contact[]): ContactIndex {
  const index = new Map<string, Pick<Contact, 'name' | 'avatar_color'>>();
  for (const c of contacts) index.set(c.id, c);
  return index;
}

// A relation may outlive the loaded list (or arrive before it).
export function shownContact(index: ContactIndex, id: string): ShownContact {
  const c = index.get(id);
  return c ? { name: c.name, color: c.avatar_color } : { name: UNKNOWN_NAME, color: UNKNOWN_COLOR };
}

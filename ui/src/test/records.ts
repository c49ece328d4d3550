// Record fixtures shared by the component and store tests: every column the
// core's table has, empty unless named, so a new column breaks none.
import { CONTACT_REQUEST_KEYS } from '../api/generated';
import type { Contact } from '../api/types';

const BLANK = Object.fromEntries(CONTACT_REQUEST_KEYS.map((key) => [key, ''])) as Omit<Contact, 'id'>;

export const contact = (id: string, name: string, over: Partial<Contact> = {}): Contact => ({
  ...BLANK,
  avatar_color: '#34c759',
  id,
  name,
  ...over,
});

// A new contact's request as the editor sends it: every text empty, no colour.
export const blankRequest = (): Record<string, string> =>
  Object.fromEntries(CONTACT_REQUEST_KEYS.filter((key) => key !== 'avatar_color').map((key) => [key, '']));

// A stored contact's fields as a request sends them.
export const requestOf = (c: Contact): Record<string, string> =>
  Object.fromEntries(CONTACT_REQUEST_KEYS.map((key) => [key, c[key]]));

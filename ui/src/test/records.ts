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

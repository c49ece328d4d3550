// Record fixtures shared by the component and store tests.
import type { Contact } from '../api/types';

export const contact = (id: string, name: string, over: Partial<Contact> = {}): Contact => ({
  id,
  name,
  phone: '',
  email: '',
  company: '',
  position: '',
  tags: '',
  notes: '',
  avatar_color: '#34c759',
  ...over,
});

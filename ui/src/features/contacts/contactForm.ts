import { CONTACT_REQUEST_KEYS } from '../../api/generated';
import type { Contact, CreateContactRequest, UpdateContactRequest } from '../../api/types';

// The editor's fields: every text a create request takes, from the core's table.
export type ContactForm = Required<CreateContactRequest>;

// The seven avatar colours the core draws from; a new contact sends none
// until one is chosen, so the core picks one.
export const AVATAR_COLORS = ['#007aff', '#34c759', '#ff9500', '#ff3b30', '#af52de', '#5856d6', '#ff2d55'] as const;

export function initialContactForm(contact: Contact | null): ContactForm {
  return Object.fromEntries(CONTACT_REQUEST_KEYS.map((key) => [key, contact ? contact[key] : ''])) as ContactForm;
}

// A blank name is refused quietly; the name itself is sent untrimmed.
export function canSaveContact(form: ContactForm): boolean {
  return form.name.trim() !== '';
}

// The input method's full-width comma and enumeration comma separate tags as
// the ASCII comma does; the store keeps the ASCII form.
export function normalizeTags(tags: string): string {
  return tags.replace(/[，、]/g, ',');
}

function request(form: ContactForm): CreateContactRequest {
  const { avatar_color, ...fields } = form;
  const req: CreateContactRequest = { ...fields, tags: normalizeTags(form.tags) };
  if (avatar_color !== '') req.avatar_color = avatar_color;
  return req;
}

export function createRequest(form: ContactForm): CreateContactRequest {
  return request(form);
}

export function updateRequest(id: string, form: ContactForm): UpdateContactRequest {
  return { id, ...request(form) };
}

// The second line of a contact card.
export function companyLine(contact: Pick<Contact, 'company' | 'position'>): string {
  const parts = [contact.company, contact.position].filter((p) => p !== '');
  return parts.length > 0 ? parts.join(' · ') : '未填写公司/职位';
}

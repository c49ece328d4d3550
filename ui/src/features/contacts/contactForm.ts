import type { Contact, CreateContactRequest, UpdateContactRequest } from '../../api/types';

export interface ContactForm {
  name: string;
  phone: string;
  email: string;
  company: string;
  position: string;
  tags: string;
  notes: string;
  avatar_color: string;
}

export const NEW_CONTACT_COLOR = '#007aff';

export function initialContactForm(contact: Contact | null): ContactForm {
  if (!contact) {
    return {
      name: '',
      phone: '',
      email: '',
      company: '',
      position: '',
      tags: '',
      notes: '',
      avatar_color: NEW_CONTACT_COLOR,
    };
  }
  return {
    name: contact.name,
    phone: contact.phone,
    email: contact.email,
    company: contact.company,
    position: contact.position,
    tags: contact.tags,
    notes: contact.notes,
    avatar_color: contact.avatar_color,
  };
}

// A blank name is refused quietly; the name itself is sent untrimmed.
export function canSaveContact(form: ContactForm): boolean {
  return form.name.trim() !== '';
}

export function createRequest(form: ContactForm): CreateContactRequest {
  return { ...form };
}

export function updateRequest(id: string, form: ContactForm): UpdateContactRequest {
  return { id, ...form };
}

// The second line of a contact card.
export function companyLine(contact: Pick<Contact, 'company' | 'position'>): string {
  const parts = [contact.company, contact.position].filter((p) => p !== '');
  return parts.length > 0 ? parts.join(' · ') : '未填写公司/职位';
}

import type { Contact, CreateInteractionRequest, Interaction } from '../../api/types';

export const INTERACTION_TYPES = ['见面', '电话', '微信', '邮件', '聚餐', '送礼', '其他'] as const;

export interface InteractionForm {
  contact_id: string;
  interaction_type: string;
  date: string;
  content: string;
}

// The UTC calendar date, not the local one: east of UTC it is the previous day
// until UTC midnight.
export function utcDate(now: Date): string {
  return now.toISOString().slice(0, 10);
}

export function initialInteractionForm(now: Date): InteractionForm {
  return { contact_id: '', interaction_type: INTERACTION_TYPES[0], date: utcDate(now), content: '' };
}

export function canSaveInteraction(form: Pick<InteractionForm, 'contact_id'>): boolean {
  return form.contact_id !== '';
}

// An emptied date input is sent as empty text, as the user left it.
export function interactionRequest(form: InteractionForm): CreateInteractionRequest {
  return {
    contact_id: form.contact_id,
    interaction_type: form.interaction_type,
    content: form.content,
    date: form.date,
  };
}

// Filters the loaded list only; the core is never asked for one contact.
export function filterInteractions<T extends Pick<Interaction, 'contact_id'>>(
  interactions: readonly T[],
  contactId: string,
): readonly T[] {
  return contactId === '' ? interactions : interactions.filter((i) => i.contact_id === contactId);
}

// Counted in characters, so a stray non-BMP character is never cut in half.
export function shownDate(date: string): string {
  return Array.from(date).slice(0, 10).join('');
}

export const UNKNOWN_NAME = '未知';

export function nameIndex(contacts: readonly Pick<Contact, 'id' | 'name'>[]): ReadonlyMap<string, string> {
  return new Map(contacts.map((c) => [c.id, c.name]));
}

export function shownName(index: ReadonlyMap<string, string>, contactId: string): string {
  return index.get(contactId) ?? UNKNOWN_NAME;
}

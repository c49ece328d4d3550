import type { Contact } from '../../api/types';

export const UNKNOWN_NAME = '未知';

// Looks up the contact's display name in the loaded list; until that list
// arrives (or after the contact is gone) the name is unknown.
export function contactName(contacts: readonly Contact[], id: string): string {
  return contacts.find((c) => c.id === id)?.name ?? UNKNOWN_NAME;
}

// Dates may carry a time part; only the calendar date is shown. Counted in
// characters, as on the interactions page, so nothing is cut in half.
export function shortDate(date: string): string {
  return Array.from(date).slice(0, 10).join('');
}

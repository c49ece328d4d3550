import type { Contact } from '../../api/types';
import { UNKNOWN_NAME } from '../../components';

// Looks up the contact's display name in the loaded list; until that list
// arrives (or after the contact is gone) the name is unknown.
export function contactName(contacts: readonly Contact[], id: string): string {
  return contacts.find((c) => c.id === id)?.name ?? UNKNOWN_NAME;
}

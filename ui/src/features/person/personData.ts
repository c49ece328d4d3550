// The person page's own requests: its timeline, relations, dates and cadence. A failed
// call shows its text in the app's error banner and resolves to null.
import { commandClient } from '../../api/commandClient';
import type { ContactCadence, ContactDate, SaveContactDateRequest } from '../../api/reminderTypes';
import type { Interaction, Relation } from '../../api/types';
import { appStore, errorText } from '../../store/appStore';

async function captured<T>(step: () => Promise<T>): Promise<T | null> {
  try {
    return await step();
  } catch (e) {
    appStore.setState({ error: errorText(e) });
    return null;
  }
}

export interface TimelinePage {
  total: number;
  interactions: Interaction[];
}

export const personData = {
  timeline: (contactId: string, page: number) =>
    captured<TimelinePage>(() => commandClient.call('get_contact_timeline', { contactId, page })),
  relations: (contactId: string) =>
    captured<Relation[]>(() => commandClient.call('get_contact_relations', { contactId })),
  dates: (contactId: string) => captured<ContactDate[]>(() => commandClient.call('get_contact_dates', { contactId })),
  saveDate: (req: SaveContactDateRequest) => captured(() => commandClient.call('save_contact_date', { req })),
  deleteDate: (id: string) => captured(() => commandClient.call('delete_contact_date', { id })),
  cadence: (contactId: string) =>
    captured<ContactCadence>(() => commandClient.call('get_contact_cadence', { contactId })),
  setCadence: (contactId: string, days: number | null) =>
    captured(() => commandClient.call('set_contact_cadence', { contactId, days })),
};

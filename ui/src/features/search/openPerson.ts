import { appStore } from '../../store/appStore';
import { requestPage } from '../../store/pageRequests';

// Where a found person opens: their editor on the contacts page, for now. The
// person page, once there is one, is switched to here and only here.
export function openPerson(contactId: string): void {
  appStore.getState().setPage('contacts');
  requestPage({ kind: 'open-contact', id: contactId });
}

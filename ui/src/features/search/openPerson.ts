import { appStore } from '../../store/appStore';
import { requestPage } from '../../store/pageRequests';

// Where a person opens, from the quick switcher or the graph: their page over
// the contacts list.
export function openPerson(contactId: string): void {
  appStore.getState().setPage('contacts');
  requestPage({ kind: 'open-contact', id: contactId });
}

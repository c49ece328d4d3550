import type { Contact } from '../../api/types';
import type { SaveContactDateRequest } from '../../api/reminderTypes';
import type { ContactDraft } from './contactDraft';
import { draftsOf, type ParsedFile } from './importFile';

// The dates that come with imported contacts (a vCard's, a CSV's birthday
// and anniversary columns). import_records takes contacts
// without dates and answers with counts only, so the dates are saved
// afterwards: each dated draft is matched to a contact the import created
// (one that was not in the store before) with the same name, phone and
// e-mail. A draft the duplicate rule skipped matches none and its dates are
// left out, as the contact itself is.

export type DatedDraft = Pick<ContactDraft, 'name' | 'phone' | 'email'> & { dates: NonNullable<ContactDraft['dates']> };

export function datedDraftsOf(files: ParsedFile[]): DatedDraft[] {
  const dated: DatedDraft[] = [];
  for (const file of files) {
    if (file.kind !== 'vcard' && file.kind !== 'csv') continue;
    for (const { draft } of draftsOf(file).rows) {
      if (draft.dates && draft.dates.length > 0)
        dated.push({ name: draft.name, phone: draft.phone, email: draft.email, dates: draft.dates });
    }
  }
  return dated;
}

const keyOf = (c: Pick<Contact, 'name' | 'phone' | 'email'>) =>
  [c.name.trim(), c.phone.trim(), c.email.trim()].join('\u0000');

// The save requests for the dates, for the contacts created by the import.
export function dateRequests(
  dated: readonly DatedDraft[],
  before: ReadonlySet<string>,
  after: readonly Contact[],
): SaveContactDateRequest[] {
  const created = new Map<string, string[]>();
  for (const c of after) {
    if (before.has(c.id)) continue;
    const key = keyOf(c);
    if (!created.has(key)) created.set(key, []);
    created.get(key)!.push(c.id);
  }
  const requests: SaveContactDateRequest[] = [];
  for (const draft of dated) {
    const id = created.get(keyOf(draft))?.shift();
    if (id === undefined) continue;
    for (const d of draft.dates) requests.push({ contact_id: id, ...d });
  }
  return requests;
}

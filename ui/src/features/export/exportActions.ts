import { call } from '../../api/commandClient';
import type { ContactDate } from '../../api/reminderTypes';
import { contactsToCsv } from './csvWriter';
import { offerDownload } from '../../components';
import { contactsToVcard } from './vcardWriter';

export const VCARD_FILE_NAME = 'kinloom-contacts.vcf';
export const CSV_FILE_NAME = 'kinloom-contacts.csv';

// Every contact, read afresh from the core, saved in the chosen format.
// Each contact's pinyin as the store keeps it, for the phonetic names, and
// its remembered dates.
export async function exportVcard(): Promise<void> {
  const [contacts, pinyin, dates] = await Promise.all([
    call('get_contacts'),
    call('get_pinyin').catch(() => []),
    call('get_contact_dates', {}),
  ]);
  const full = new Map(pinyin.map((p) => [p.contact_id, p.full]));
  const datesOf = new Map<string, ContactDate[]>();
  for (const d of dates) {
    if (!datesOf.has(d.contact_id)) datesOf.set(d.contact_id, []);
    datesOf.get(d.contact_id)!.push(d);
  }
  offerDownload(
    contactsToVcard(
      contacts,
      (c) => full.get(c.id) || undefined,
      (c) => datesOf.get(c.id),
    ),
    VCARD_FILE_NAME,
    'text/vcard',
  );
}

export async function exportCsv(): Promise<void> {
  offerDownload(contactsToCsv(await call('get_contacts')), CSV_FILE_NAME, 'text/csv');
}

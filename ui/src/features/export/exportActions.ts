import { call } from '../../api/commandClient';
import { contactsToCsv } from './csvWriter';
import { offerDownload } from './saveFile';
import { contactsToVcard } from './vcardWriter';

export const VCARD_FILE_NAME = 'kinloom-contacts.vcf';
export const CSV_FILE_NAME = 'kinloom-contacts.csv';

// Every contact, read afresh from the core, saved in the chosen format.
// Each contact's pinyin as the store keeps it, for the phonetic names.
export async function exportVcard(): Promise<void> {
  const [contacts, pinyin] = await Promise.all([call('get_contacts'), call('get_pinyin').catch(() => [])]);
  const full = new Map(pinyin.map((p) => [p.contact_id, p.full]));
  offerDownload(
    contactsToVcard(contacts, (c) => full.get(c.id) || undefined),
    VCARD_FILE_NAME,
    'text/vcard',
  );
}

export async function exportCsv(): Promise<void> {
  offerDownload(contactsToCsv(await call('get_contacts')), CSV_FILE_NAME, 'text/csv');
}

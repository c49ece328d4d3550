import { call } from '../../api/commandClient';
import { contactsToCsv } from './csvWriter';
import { offerDownload } from './saveFile';
import { contactsToVcard } from './vcardWriter';

export const VCARD_FILE_NAME = 'kinloom-contacts.vcf';
export const CSV_FILE_NAME = 'kinloom-contacts.csv';

// Every contact, read afresh from the core, saved in the chosen format.
export async function exportVcard(): Promise<void> {
  offerDownload(contactsToVcard(await call('get_contacts')), VCARD_FILE_NAME, 'text/vcard');
}

export async function exportCsv(): Promise<void> {
  offerDownload(contactsToCsv(await call('get_contacts')), CSV_FILE_NAME, 'text/csv');
}

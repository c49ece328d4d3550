import { call } from '../../api/commandClient';
import type { ImportCounts } from '../../api/types';
import { appStore } from '../../store/appStore';
import { type DatedDraft, dateRequests } from './importDates';
import type { ImportData } from './importFile';

// The import's requests: a dry run for the preview's counts, then the import
// itself, after which the shared lists are read again.
export function countImport(data: ImportData): Promise<ImportCounts> {
  return call('import_records', { data, dry_run: true });
}

// Dates that the core refuses (a lunar day the month never has) are left
// out; the banner says how many and why, the contacts stay imported.
export async function runImport(data: ImportData, dated: readonly DatedDraft[] = []): Promise<ImportCounts> {
  const before = dated.length > 0 ? new Set((await call('get_contacts')).map((c) => c.id)) : null;
  const counts = await call('import_records', { data, dry_run: false });
  const failures: string[] = [];
  if (before) {
    for (const req of dateRequests(dated, before, await call('get_contacts'))) {
      await call('save_contact_date', { req }).catch((e: unknown) => failures.push(errorOf(e)));
    }
  }
  await appStore.getState().loadContacts();
  if (failures.length > 0) appStore.setState({ error: `有 ${failures.length} 个日期未能导入（${failures[0]}）` });
  return counts;
}

export function errorOf(e: unknown): string {
  return typeof e === 'string' ? e : e instanceof Error ? e.message : String(e);
}

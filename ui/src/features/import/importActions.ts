import { call } from '../../api/commandClient';
import type { ImportCounts } from '../../api/types';
import { appStore } from '../../store/appStore';
import type { ImportData } from './importFile';

// The import's requests: a dry run for the preview's counts, then the import
// itself, after which the shared lists are read again.
export function countImport(data: ImportData): Promise<ImportCounts> {
  return call('import_records', { data, dry_run: true });
}

export async function runImport(data: ImportData): Promise<ImportCounts> {
  const counts = await call('import_records', { data, dry_run: false });
  await appStore.getState().loadContacts();
  return counts;
}

export function countsText(counts: ImportCounts, future: boolean): string {
  const skipped = counts.skipped > 0 ? `，跳过 ${counts.skipped} 个重复` : '';
  if (future) return `将导入 ${counts.contacts} 个联系人，跳过 ${counts.skipped} 个重复`;
  return `已导入 ${counts.contacts} 个联系人${skipped}`;
}

export function errorOf(e: unknown): string {
  return typeof e === 'string' ? e : e instanceof Error ? e.message : String(e);
}

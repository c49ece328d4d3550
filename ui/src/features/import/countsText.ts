import type { ImportCounts } from '../../api/types';

// What an import will write (the dry run) or wrote, in one line.
export function countsText(counts: ImportCounts, future: boolean): string {
  const skipped = counts.skipped > 0 ? `，跳过 ${counts.skipped} 个重复` : '';
  if (future) return `将导入 ${counts.contacts} 个联系人，跳过 ${counts.skipped} 个重复`;
  return `已导入 ${counts.contacts} 个联系人${skipped}`;
}

import type { CardDavSyncCounts } from '../../api/types';

// The words the settings section shows for a sync.

const pad = (n: number) => String(n).padStart(2, '0');

// "今天 14:02", "昨天 09:30", "1月3日 18:00", "2025年12月31日 18:00", in local time.
export function syncTime(iso: string, now: Date = new Date()): string {
  const at = new Date(iso);
  if (Number.isNaN(at.getTime())) return iso;
  const clock = `${pad(at.getHours())}:${pad(at.getMinutes())}`;
  const day = (d: Date) => new Date(d.getFullYear(), d.getMonth(), d.getDate()).getTime();
  const days = Math.round((day(now) - day(at)) / 86_400_000);
  if (days === 0) return `今天 ${clock}`;
  if (days === 1) return `昨天 ${clock}`;
  const date = `${at.getMonth() + 1}月${at.getDate()}日`;
  return at.getFullYear() === now.getFullYear() ? `${date} ${clock}` : `${at.getFullYear()}年${date} ${clock}`;
}

// Everyone a sync created, changed or deleted, on either side.
export function peopleChanged(c: CardDavSyncCounts): number {
  return c.created_local + c.created_remote + c.updated_local + c.updated_remote + c.deleted_local + c.deleted_remote;
}

// "上次同步：今天 14:02，更新 3 人"; without the result when it is not known.
export function lastSyncText(iso: string, counts: CardDavSyncCounts | null, now: Date = new Date()): string {
  const when = `上次同步：${syncTime(iso, now)}`;
  if (!counts) return when;
  const n = peopleChanged(counts);
  return n === 0 ? `${when}，没有变化` : `${when}，更新 ${n} 人`;
}

export function conflictText(conflicts: number): string | null {
  return conflicts > 0 ? `${conflicts} 位联系人的信息在两边都改过，通讯录的值已记在备注里` : null;
}

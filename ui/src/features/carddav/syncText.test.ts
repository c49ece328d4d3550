import { describe, expect, it } from 'vitest';
import { conflictText, lastSyncText, syncTime } from './syncText';

const counts = (n: Partial<Record<string, number>> = {}) => ({
  created_local: 0,
  created_remote: 0,
  updated_local: 0,
  updated_remote: 0,
  deleted_local: 0,
  deleted_remote: 0,
  conflicts: 0,
  ...n,
});

describe('the words of a sync', () => {
  const now = new Date(2027, 0, 5, 18, 30);
  it.each([
    [new Date(2027, 0, 5, 14, 2), '今天 14:02'],
    [new Date(2027, 0, 4, 9, 5), '昨天 09:05'],
    [new Date(2027, 0, 2, 18, 0), '1月2日 18:00'],
    [new Date(2026, 11, 31, 23, 59), '2026年12月31日 23:59'],
  ])('%s reads %s', (at, text) => {
    expect(syncTime(at.toISOString(), now)).toBe(text);
  });

  it('counts everyone changed on either side', () => {
    const at = new Date(2027, 0, 5, 14, 2).toISOString();
    expect(lastSyncText(at, counts({ created_local: 1, updated_remote: 2, conflicts: 1 }), now)).toBe(
      '上次同步：今天 14:02，更新 3 人',
    );
    expect(lastSyncText(at, counts(), now)).toBe('上次同步：今天 14:02，没有变化');
    expect(lastSyncText(at, null, now)).toBe('上次同步：今天 14:02');
  });

  it('names the conflicts only when there are some', () => {
    expect(conflictText(3)).toBe('3 位联系人的信息在两边都改过，通讯录的值已记在备注里');
    expect(conflictText(0)).toBeNull();
  });
});

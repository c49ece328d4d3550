import { describe, expect, it } from 'vitest';
import { relationLines } from './personView';

const names = new Map([
  ['a', '张三'],
  ['b', '李四'],
  ['c', '王五'],
]);
const rel = (id: string, from: string, to: string, type: string, label = '') => ({
  id,
  from_contact_id: from,
  to_contact_id: to,
  relation_type: type,
  label,
  notes: '',
});

describe('relationLines', () => {
  it('reads both directions left to right, the other person as the link', () => {
    const lines = relationLines('a', [rel('1', 'a', 'b', '同事'), rel('2', 'c', 'a', '朋友', '大学'), rel('3', 'b', 'c', '家人')], names);
    expect(lines.map((l) => `${l.fromName} → ${l.type} → ${l.toName} @${l.otherId}`)).toEqual([
      '张三 → 同事 → 李四 @b',
      '王五 → 朋友（大学） → 张三 @c',
    ]);
  });
});

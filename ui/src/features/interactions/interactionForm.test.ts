import { describe, expect, it } from 'vitest';
import {
  INTERACTION_TYPES,
  canSaveInteraction,
  filterInteractions,
  initialInteractionForm,
  interactionRequest,
  nameIndex,
  shownDate,
  shownName,
  utcDate,
} from './interactionForm';

describe('interaction dialog', () => {
  it('offers the seven types in order and starts at the first', () => {
    expect(INTERACTION_TYPES).toEqual(['见面', '电话', '微信', '邮件', '聚餐', '送礼', '其他']);
    expect(initialInteractionForm(new Date('2026-03-04T05:06:07Z'))).toEqual({
      contact_id: '',
      interaction_type: '见面',
      date: '2026-03-04',
      content: '',
    });
  });

  it.each([
    ['UTC noon', '2026-03-04T12:00:00Z', '2026-03-04'],
    ['just after local midnight in Shanghai is still yesterday in UTC', '2026-03-05T00:30:00+08:00', '2026-03-04'],
    ['late evening west of UTC is already tomorrow', '2026-03-04T20:00:00-05:00', '2026-03-05'],
    ['the last UTC millisecond of a year', '2026-12-31T23:59:59.999Z', '2026-12-31'],
  ])('%s', (_case, instant, date) => {
    expect(utcDate(new Date(instant))).toBe(date);
  });

  it.each([
    ['', false],
    ['a', true],
  ])('contact %j can be saved: %s', (contact_id, expected) => {
    expect(canSaveInteraction({ contact_id })).toBe(expected);
  });

  it('sends the four fields as they are, an emptied date included', () => {
    const form = { contact_id: 'a', interaction_type: '电话', date: '', content: ' hi ' };
    expect(interactionRequest(form)).toEqual({ contact_id: 'a', interaction_type: '电话', content: ' hi ', date: '' });
  });
});

describe('interaction list', () => {
  const list = [
    { id: '1', contact_id: 'a' },
    { id: '2', contact_id: 'b' },
    { id: '3', contact_id: 'a' },
  ];

  it.each([
    ['', ['1', '2', '3']],
    ['a', ['1', '3']],
    ['b', ['2']],
    ['nobody', []],
  ])('filter %j shows %j', (filter, ids) => {
    expect(filterInteractions(list, filter).map((i) => i.id)).toEqual(ids);
  });

  it.each([
    ['2026-03-04', '2026-03-04'],
    ['2026-03-04T05:06:07.123456+00:00', '2026-03-04'],
    ['', ''],
    ['昨天', '昨天'],
  ])('date %j is shown as %j', (date, shown) => {
    expect(shownDate(date)).toBe(shown);
  });

  it('names a missing contact "未知"', () => {
    const index = nameIndex([{ id: 'a', name: '张三' }]);
    expect(shownName(index, 'a')).toBe('张三');
    expect(shownName(index, 'b')).toBe('未知');
  });
});

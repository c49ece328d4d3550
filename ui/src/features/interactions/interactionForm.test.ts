import { describe, expect, it } from 'vitest';
import {
  INTERACTION_TYPES,
  canSaveInteraction,
  initialInteractionForm,
  interactionRequest,
  localDate,
  editInteractionForm,
} from './interactionForm';

describe('interaction dialog', () => {
  it('offers the seven types in order and starts at the first', () => {
    expect(INTERACTION_TYPES).toEqual(['见面', '电话', '微信', '邮件', '聚餐', '送礼', '其他']);
    expect(initialInteractionForm(new Date(2026, 2, 4, 5, 6, 7))).toEqual({
      contact_id: '',
      interaction_type: '见面',
      date: '2026-03-04',
      content: '',
    });
  });

  // Local wall-clock times: the day is the user's, whatever the UTC date.
  it.each([
    ['noon', [2026, 2, 4, 12, 0], '2026-03-04'],
    ['just after local midnight', [2026, 2, 5, 0, 30], '2026-03-05'],
    ['just before local midnight', [2026, 2, 4, 23, 59], '2026-03-04'],
    ['the last minute of a year', [2026, 11, 31, 23, 59], '2026-12-31'],
    ['a single-digit month and day', [2027, 0, 1, 7, 0], '2027-01-01'],
  ] as const)('%s', (_case, [y, m, d, h, min], date) => {
    expect(localDate(new Date(y, m, d, h, min))).toBe(date);
  });

  it('takes the time zone into account when one is east of UTC', () => {
    // 00:30 in Shanghai is 16:30 UTC the day before; the local day must not lag.
    const instant = new Date('2026-03-05T00:30:00+08:00');
    const expected = new Intl.DateTimeFormat('en-CA', { year: 'numeric', month: '2-digit', day: '2-digit' }).format(instant);
    expect(localDate(instant)).toBe(expected);
  });

  it('edits an interaction from its stored fields, the date as listed', () => {
    expect(
      editInteractionForm({
        id: 'i',
        contact_id: 'a',
        interaction_type: '电话',
        content: '聊天',
        date: '2026-03-04T05:06:07+00:00',
        created_at: '',
      }),
    ).toEqual({ contact_id: 'a', interaction_type: '电话', content: '聊天', date: '2026-03-04' });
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

import { describe, expect, it } from 'vitest';
import { RELATION_TYPES, canSaveRelation, initialRelationForm, initialRelationType, relationRequest, toChoices } from './relationForm';

describe('relation dialog', () => {
  it('offers the seven types in order', () => {
    expect(RELATION_TYPES).toEqual(['朋友', '同事', '家人', '客户', '合作伙伴', '同学', '其他']);
  });

  it.each([
    [undefined, '朋友'],
    ['朋友', '朋友'],
    ['同学', '同学'],
    ['其他', '其他'],
    ['', '朋友'],
    ['邻居', '朋友'],
    [' 同事', '朋友'],
  ])('stored default %j starts the selector at %j', (stored, shown) => {
    expect(initialRelationType(stored)).toBe(shown);
    expect(initialRelationForm(stored)).toEqual({
      from_contact_id: '',
      to_contact_id: '',
      relation_type: shown,
      label: '',
      notes: '',
    });
  });

  it.each([
    ['', '', false],
    ['a', '', false],
    ['', 'b', false],
    ['a', 'a', false],
    ['a', 'b', true],
  ])('ends %j and %j can be saved: %s', (from, to, expected) => {
    expect(canSaveRelation({ from_contact_id: from, to_contact_id: to })).toBe(expected);
  });

  it('always sends an empty label', () => {
    const form = { from_contact_id: 'a', to_contact_id: 'b', relation_type: '客户', label: 'stale', notes: ' n ' };
    expect(relationRequest(form)).toEqual({
      from_contact_id: 'a',
      to_contact_id: 'b',
      relation_type: '客户',
      label: '',
      notes: ' n ',
    });
  });

  it("leaves A's contact out of B's choices only", () => {
    const contacts = [{ id: 'a' }, { id: 'b' }, { id: 'c' }];
    expect(toChoices(contacts, '')).toBe(contacts);
    expect(toChoices(contacts, 'b').map((c) => c.id)).toEqual(['a', 'c']);
    expect(toChoices(contacts, 'gone').map((c) => c.id)).toEqual(['a', 'b', 'c']);
  });
});

import { describe, expect, it } from 'vitest';
import type { Contact } from '../../api/types';
import { indexContacts, shownContact } from './contactLookup';

const contact = (id: string, name: string, avatar_color: string) => ({ id, name, avatar_color }) as Contact;

describe('contact names on relation cards', () => {
  const index = indexContacts([contact('a', '张三', '#34c759'), contact('b', 'Bob', '')]);

  it.each([
    ['a', { name: '张三', color: '#34c759' }],
    ['b', { name: 'Bob', color: '' }],
    ['missing', { name: '未知', color: '#999' }],
    ['', { name: '未知', color: '#999' }],
  ])('%j shows %j', (id, shown) => {
    expect(shownContact(index, id)).toEqual(shown);
  });

  it('shows every name as unknown before the contacts arrive', () => {
    expect(shownContact(indexContacts([]), 'a')).toEqual({ name: '未知', color: '#999' });
  });
});

import { describe, expect, it } from 'vitest';
import type { Contact } from '../../api/types';
import { canSaveContact, companyLine, createRequest, initialContactForm, updateRequest } from './contactForm';

const stored: Contact = {
  id: '0b0e7c4e-1111-4222-8333-444455556666',
  name: '张三',
  phone: '123',
  email: 'a@b.c',
  company: '星河',
  position: '工程师',
  tags: '朋友, VIP',
  notes: '备注',
  avatar_color: '#ff9500',
  created_at: '2026-01-01T00:00:00+00:00',
  updated_at: '2026-01-01T00:00:00+00:00',
};

describe('contact editor form', () => {
  it('starts empty with the default colour for a new contact', () => {
    expect(initialContactForm(null)).toEqual({
      name: '',
      phone: '',
      email: '',
      company: '',
      position: '',
      tags: '',
      notes: '',
      avatar_color: '#007aff',
    });
  });

  it('takes every field of an edited contact, its colour included', () => {
    const { id: _id, created_at: _c, updated_at: _u, ...fields } = stored;
    expect(initialContactForm(stored)).toEqual(fields);
  });

  it.each([
    ['', false],
    ['   ', false],
    ['\t\u3000\n', false],
    ['a', true],
    ['  张三  ', true],
  ])('name %j can be saved: %s', (name, expected) => {
    expect(canSaveContact({ ...initialContactForm(null), name })).toBe(expected);
  });

  it('sends the name untrimmed and the tags as typed', () => {
    const form = { ...initialContactForm(null), name: ' 张三 ', tags: ' a ,, b ' };
    expect(createRequest(form)).toEqual({ ...form });
    expect(createRequest(form).avatar_color).toBe('#007aff');
    expect(updateRequest('x', form)).toEqual({ id: 'x', ...form });
  });

  it.each([
    ['星河', '工程师', '星河 · 工程师'],
    ['星河', '', '星河'],
    ['', '工程师', '工程师'],
    ['', '', '未填写公司/职位'],
  ])('company %j and position %j read %j', (company, position, line) => {
    expect(companyLine({ company, position })).toBe(line);
  });
});

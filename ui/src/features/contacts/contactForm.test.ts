import { describe, expect, it } from 'vitest';
import type { Contact } from '../../api/types';
import {
  AVATAR_COLORS,
  canSaveContact,
  companyLine,
  createRequest,
  initialContactForm,
  normalizeTags,
  updateRequest,
} from './contactForm';
import { contact } from '../../test/records';
import { CONTACT_REQUEST_KEYS } from '../../api/generated';

const stored: Contact = contact('0b0e7c4e-1111-4222-8333-444455556666', '张三', {
  phone: '123',
  email: 'a@b.c',
  company: '星河',
  position: '工程师',
  tags: '朋友, VIP',
  notes: '备注',
  avatar_color: '#ff9500',
  created_at: '2026-01-01T00:00:00+00:00',
  updated_at: '2026-01-01T00:00:00+00:00',
});

describe('contact editor form', () => {
  it('starts empty with no colour for a new contact, so the core draws one: every field a create takes', () => {
    const form = initialContactForm(null);
    expect(Object.keys(form)).toEqual([...CONTACT_REQUEST_KEYS]);
    expect(Object.values(form).every((value) => value === '')).toBe(true);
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

  it('sends the name untrimmed, the tags as typed, and no colour unless one was chosen', () => {
    const { avatar_color: _a, ...fields } = { ...initialContactForm(null), name: ' 张三 ', tags: ' a ,, b ' };
    const form = { ...fields, avatar_color: '' };
    expect(createRequest(form)).toEqual(fields);
    expect('avatar_color' in createRequest(form)).toBe(false);
    expect(updateRequest('x', form)).toEqual({ id: 'x', ...fields });
    expect(createRequest({ ...form, avatar_color: '#af52de' }).avatar_color).toBe('#af52de');
  });

  it('offers the seven colours of the core', () => {
    expect(AVATAR_COLORS).toEqual(['#007aff', '#34c759', '#ff9500', '#ff3b30', '#af52de', '#5856d6', '#ff2d55']);
  });

  it.each([
    ['朋友，同事', '朋友,同事'],
    ['朋友、同事、VIP', '朋友,同事,VIP'],
    ['a, b，c', 'a, b,c'],
    ['无分隔', '无分隔'],
  ])('tags %j are saved as %j', (typed, saved) => {
    expect(normalizeTags(typed)).toBe(saved);
    expect(createRequest({ ...initialContactForm(null), name: 'n', tags: typed }).tags).toBe(saved);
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

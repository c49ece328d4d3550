import { describe, expect, it } from 'vitest';
import { matchPinyin } from './pinyin';
import { filterContacts, matchesPinyin, matchesSearch, narrowingFilter } from './search';

const person = (name: string, company = '', tags = '', extra: Record<string, string> = {}) => ({
  name,
  company,
  tags,
  phone: '',
  email: '',
  position: '',
  notes: '',
  ...extra,
});

describe('contact search', () => {
  it.each([
    ['an empty text lists everyone', person('张三'), '', true],
    ['a part of the name', person('张三丰'), '三丰', true],
    ['a part of the company', person('李四', '星河科技'), '星河', true],
    ['a part of the tags', person('王五', '', '朋友,同事,VIP'), '同事', true],
    ['a text spanning two tags and the comma', person('王五', '', '朋友,同事,VIP'), '同事,V', true],
    ['lower case does not find a capital tag', person('王五', '', 'VIP'), 'vip', false],
    ['case matters in names too', person('Alice'), 'alice', false],
    ['the text is not trimmed', person('Alice Wong'), 'Alice ', true],
    ['a trailing space that is not in the name', person('Alice'), 'Alice ', false],
    ['a leading space is kept', person('张三'), ' 张三', false],
  ])('%s', (_case, contact, text, expected) => {
    expect(matchesSearch(contact, text)).toBe(expected);
  });

  it.each(['phone', 'email', 'position', 'notes'])('does not search %s', (field) => {
    expect(matchesSearch(person('张三', '', '', { [field]: 'secret' }), 'secret')).toBe(false);
  });

  it('keeps the store order and returns the same list for an empty text', () => {
    const list = [person('Bob', 'Acme'), person('Amy'), person('Cid', 'acme'), person('Dan', '', 'Acme')];
    expect(filterContacts(list, '')).toBe(list);
    expect(filterContacts(list, 'Acme').map((c) => c.name)).toEqual(['Bob', 'Dan']);
  });
});

describe('pinyin match of one letter', () => {
  it('agrees with the syllable walk', () => {
    const fulls = ['zhang san', 'ou yang feng', ' li', 'a  b', 'xian', '', 'lv', 'john smith'];
    for (const full of fulls)
      for (const letter of 'abfhijlnosvxyz')
        expect(matchesPinyin(full, letter), `${full} / ${letter}`).toBe(matchPinyin(full, letter) !== null);
  });
});

describe('narrowing filter', () => {
  const list = [
    person('Maria', 'Acme'),
    person('Mart', '', 'a,b'),
    person('Martin'),
    person('王伟', '腾讯', '客户'),
    person('王芳', '', '客户, VIP'),
    person('amy', 'Mars'),
  ];

  // Narrowing, widening, jumping to an unrelated text and back, and a text
  // that spans the tags' comma: every answer is the whole-list answer.
  it.each([
    ['typing on and deleting back', ['M', 'Ma', 'Mar', 'Mart', 'Marti', 'Mart', 'Mar', 'Ma', 'M', '']],
    ['replacing the text', ['Mar', '王', '王伟', 'Acme', 'a', 'a,', 'a,b', 'x', '']],
    ['a text containing the previous one elsewhere than at its end', ['a', 'Ma', 'aMa', '户', '客户', ' 客户']],
    ['deleting back through texts that contain each other', ['a', 'Ma', 'aMa', 'Ma', 'a', 'ar', 'a', '']],
  ])('%s', (_case, texts) => {
    const filter = narrowingFilter(list);
    for (const text of texts) expect(filter(text)).toEqual(filterContacts(list, text));
  });

  it('answers a text typed before again with the same answer', () => {
    const filter = narrowingFilter(list);
    const ma = filter('Ma');
    filter('Mar');
    filter('Mart');
    expect(filter('Ma')).toBe(ma);
  });

  it('returns the list itself for an empty text', () => {
    const filter = narrowingFilter(list);
    filter('Mar');
    expect(filter('')).toBe(list);
  });

  it('with pinyin, gives the whole-list answers and reads each name\'s pinyin once', () => {
    const fulls: Record<string, string> = { 王伟: 'wang wei', 王芳: 'wang fang' };
    const pinyin = (c: { name: string }) => fulls[c.name] ?? c.name.toLowerCase();
    let reads = 0;
    const counted = (c: { name: string }) => {
      reads++;
      return pinyin(c);
    };
    const filter = narrowingFilter(list, counted);
    filter.prepare();
    expect(reads).toBe(list.length);
    for (const text of ['w', 'wa', 'wangw', 'wa', '', 'm', 'Ma', 'mart', '王', 'wf', 'x', ''])
      expect(filter(text), text).toEqual(filterContacts(list, text, pinyin));
    expect(reads).toBe(list.length);
  });
});

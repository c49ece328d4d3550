import { readFileSync } from 'node:fs';
import { resolve } from 'node:path';
import { describe, expect, it } from 'vitest';
import { computePinyin, matchPinyin } from './pinyin';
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

// The cases the core runs too (tests/data/search/contacts.json): one rule.
interface SharedCases {
  notebook: (Record<string, string> & { id: string; name: string; pinyin?: string })[];
  cases: { query: string; expected: string[]; about: string }[];
}
const shared: SharedCases = JSON.parse(
  readFileSync(resolve(__dirname, '../../../../tests/data/search/contacts.json'), 'utf8'),
);

describe('contact search', () => {
  const notebook = shared.notebook.map((c) => ({ ...person(c.name, c.company, c.tags, c), id: c.id, pinyin: c.pinyin }));
  const full = (c: (typeof notebook)[number]) => c.pinyin ?? computePinyin(c.name).full;

  it.each(shared.cases)('$query: $about', ({ query, expected }) => {
    const found = filterContacts(notebook, query, full).map((c) => c.id);
    expect([...found].sort()).toEqual([...expected].sort());
    expect(narrowingFilter(notebook, full)(query)).toEqual(filterContacts(notebook, query, full));
  });

  it('an empty or blank text lists everyone', () => {
    expect(filterContacts(notebook, '')).toBe(notebook);
    expect(filterContacts(notebook, ' \u3000 ')).toBe(notebook);
  });

  it.each(['notes'])('does not search %s', (field) => {
    expect(matchesSearch(person('张三', '', '', { [field]: 'secret' }), 'secret')).toBe(false);
  });

  it('keeps the store order', () => {
    const list = [person('Bob', 'Acme'), person('Amy'), person('Cid', 'acme'), person('Dan', '', 'Acme')];
    expect(filterContacts(list, 'Acme').map((c) => c.name)).toEqual(['Bob', 'Cid', 'Dan']);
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
    person('Ｍａｘ', '', '', { phone: '+86 138-0013-8000' }),
    person('Room 1380', '', '', { email: 'Mia@x.cn' }),
  ];

  // Narrowing, widening, jumping to an unrelated text and back, and a text
  // that spans the tags' comma: every answer is the whole-list answer.
  it.each([
    ['typing on and deleting back', ['M', 'Ma', 'Mar', 'Mart', 'Marti', 'Mart', 'Mar', 'Ma', 'M', '']],
    ['replacing the text', ['Mar', '王', '王伟', 'Acme', 'a', 'a,', 'a,b', 'x', '']],
    ['a text containing the previous one elsewhere than at its end', ['a', 'Ma', 'aMa', '户', '客户', ' 客户']],
    ['deleting back through texts that contain each other', ['a', 'Ma', 'aMa', 'Ma', 'a', 'ar', 'a', '']],
    ['digits becoming a phone number', ['1', '13', '138', '1380', '13800', '138', '13', '+8', '+86', '+86 1', '+86 138']],
    ['a number typed with its prefix', ['0', '00', '008', '0086', '00861', '008613', '0086138', '138']],
    ['case and width', ['m', 'M', 'ma', 'MA', 'ｍａ', 'max', 'MAX ', ' ', 'mi', 'MIA@']],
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

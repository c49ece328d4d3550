import { describe, expect, it } from 'vitest';
import type { Contact } from '../../api/types';
import { draftsOf, parseFile } from '../import/importFile';
import { contactsToCsv } from './csvWriter';
import { contactsToVcard, foldLine, splitName } from './vcardWriter';
import { contact } from '../../test/records';

const base: Contact = contact('x', '', { avatar_color: '#007aff' });

const CONTACTS: Contact[] = [
  {
    ...base,
    name: '黄小明',
    phone: '+86 138 0013 8000',
    email: 'xiaoming@example.com',
    company: '腾讯; 深圳, 南山',
    position: '产品经理',
    tags: '朋友, 同事',
    notes: `第一行\n第二行有逗号, 分号; 反斜杠 \\ 和 "引号"\n${'很长的备注'.repeat(30)}`,
  },
  { ...base, name: 'Grace Hopper', email: 'Grace@Example.com', tags: 'Pioneers' },
  { ...base, name: '欧阳娜娜' },
];

const fields = (c: Contact) => ({
  name: c.name,
  phone: c.phone,
  email: c.email,
  company: c.company,
  position: c.position,
  tags: c.tags,
  notes: c.notes,
});

async function readBack(name: string, text: string) {
  const { rows, problems } = draftsOf(await parseFile(name, new TextEncoder().encode(text)));
  expect(problems).toEqual([]);
  return rows.map((r) => r.draft);
}

describe('vCard export', () => {
  const text = contactsToVcard(CONTACTS, (c) => (c.name === '黄小明' ? 'huang xiao ming' : undefined));

  it('is 3.0 with CRLF lines of at most 75 octets', () => {
    expect(text.startsWith('BEGIN:VCARD\r\nVERSION:3.0\r\n')).toBe(true);
    expect(text.endsWith('END:VCARD\r\n')).toBe(true);
    expect(text.replace(/\r\n/g, '')).not.toMatch(/[\r\n]/);
    for (const line of text.split('\r\n')) expect(new TextEncoder().encode(line).length).toBeLessThanOrEqual(75);
  });

  it('escapes values, writes tags as CATEGORIES and the pinyin where known', () => {
    const unfolded = text.replace(/\r\n /g, '');
    expect(unfolded).toContain('\r\nN:黄;小明;;;\r\n');
    expect(unfolded).toContain('\r\nX-PHONETIC-FIRST-NAME:xiao ming\r\nX-PHONETIC-LAST-NAME:huang\r\n');
    expect(unfolded).toContain('\r\nORG:腾讯\\; 深圳\\, 南山\r\n');
    expect(unfolded).toContain('\r\nCATEGORIES:朋友,同事\r\n');
    expect(unfolded).toContain('NOTE:第一行\\n第二行有逗号\\, 分号\\; 反斜杠 \\\\ 和 "引号"\\n');
    expect(unfolded).toContain('\r\nN:Hopper;Grace;;;\r\n');
    expect(unfolded.match(/X-PHONETIC/g)).toHaveLength(2);
  });

  it('reads back as the same fields', async () => {
    expect(await readBack('kinloom-contacts.vcf', text)).toEqual(CONTACTS.map(fields));
  });

  it('folds between characters, never inside one', () => {
    const line = `NOTE:${'汉'.repeat(40)}`;
    const folded = foldLine(line);
    expect(folded.replace(/\r\n /g, '')).toBe(line);
    for (const piece of folded.split('\r\n')) expect(new TextEncoder().encode(piece).length).toBeLessThanOrEqual(75);
  });

  it.each([
    ['黄小明', '黄', '小明'],
    ['欧阳娜娜', '欧阳', '娜娜'],
    ['Grace Brewster Hopper', 'Hopper', 'Grace Brewster'],
    ['Cher', '', 'Cher'],
  ])('%s splits into %s + %s', (name, family, given) => {
    expect(splitName(name)).toEqual({ family, given });
  });
});

describe('CSV export', () => {
  const text = contactsToCsv(CONTACTS);

  it('has a byte order mark and the Chinese header', () => {
    expect(text.startsWith('\uFEFF姓名,电话,邮箱,公司,职位,标签,备注\r\n')).toBe(true);
  });

  it('reads back as the same fields', async () => {
    const back = await readBack('kinloom-contacts.csv', text);
    expect(back).toEqual(CONTACTS.map(fields));
  });
});

// The files phones, mail programs and web address books write, read field
// by field; then each through the vCard export and back.
import { readdirSync, readFileSync } from 'node:fs';
import { resolve } from 'node:path';
import { describe, expect, it } from 'vitest';
import type { Contact } from '../../api/types';
import { contact } from '../../test/records';
import { contactsToCsv } from '../export/csvWriter';
import { contactsToVcard } from '../export/vcardWriter';
import type { ContactDraft } from './contactDraft';
import { decodeText } from './decodeText';
import { draftsOf, parseFile } from './importFile';
import { problemText } from './parsedFile';

const DATA = resolve(__dirname, '../../../../tests/data/import');
const bytesOf = (name: string) => new Uint8Array(readFileSync(resolve(DATA, name)));

async function read(name: string, bytes = bytesOf(name)) {
  const { rows, problems } = draftsOf(await parseFile(name.split('/').pop()!, bytes));
  return { drafts: rows.map((r) => r.draft), problems: problems.map(problemText) };
}

const none = { phone: '', email: '', company: '', position: '', tags: '', notes: '' };
const day = (label: string, year: number | null, month: number, d: number) => ({
  label,
  year,
  month,
  day: d,
  lunar: false,
  leap_month: false,
});

describe('vCards as their writers write them', () => {
  it('3.0 and 4.0 types without TYPE=; addresses, URLs, nickname, role, department, IM in the notes; vendor anniversaries', async () => {
    const { drafts, problems } = await read('mail-3.0-bare-types.vcf');
    expect(problems).toEqual([]);
    expect(drafts).toEqual([
      {
        name: 'Anna Maria Bauer',
        phone: '+49 170 000 0001',
        email: 'anna@example.de',
        company: 'Muster GmbH',
        position: 'Leiterin',
        tags: 'Kunden',
        notes: [
          'Mag Kaffee',
          '电话（工作）: +49 30 1234 5678',
          '电话（住宅）: +49 30 8765 4321',
          '邮箱（工作）: anna.bauer@muster.example',
          '昵称: Anni',
          '部门: Vertrieb',
          '角色: Ansprechpartnerin',
          '地址（家庭）: Hauptstr. 1, Berlin, 10115, Deutschland',
          '网址: https://anna.example.de',
          '即时通讯（Jabber）: anna@jabber.example',
        ].join('\n'),
        dates: [day('纪念日', 2010, 6, 12), day('生日', 1980, 2, 29)],
      },
      { ...none, name: '李娜', phone: '+86 139 0000 1234', email: 'lina@example.cn', dates: [day('纪念日', 2015, 10, 1)] },
    ]);
  });

  it('an iPhone card with a photo whose lines end in CR CR LF, Apple labels and dates', async () => {
    const { drafts, problems } = await read('iphone-photo-crcrlf.vcf');
    expect(problems).toEqual([]);
    expect(drafts).toEqual([
      {
        ...none,
        name: '王小红',
        phone: '+86 137 0000 2222',
        company: '顺丰速运',
        notes: [
          '电话（公司总机）: +86 20 8888 0000',
          '部门: 华南区',
          '地址（工作）: 天河路 385 号, 广州, 广东, 510000, 中国',
          '网址（主页）: https://example.cn/wang',
          '即时通讯（QQ）: 123456789',
        ].join('\n'),
        dates: [day('纪念日', 2012, 5, 20), day('认识那天', null, 9, 9), day('生日', null, 3, 8)],
      },
    ]);
  });

  it('folded every 75 bytes, inside UTF-8 characters', async () => {
    const { drafts } = await read('fold-inside-char.vcf');
    expect(drafts).toEqual([
      {
        ...none,
        name: '欧阳娜娜',
        company: '北京字节跳动网络技术有限公司',
        notes: '这是一段很长的中文备注，用来检查按固定字节折行的写法会不会把一个汉字拆成两半以后还能读回原样。',
      },
    ]);
  });

  it('Shift_JIS without a CHARSET, and a 2.1 card naming CHARSET=BIG5', async () => {
    expect((await read('shift_jis.vcf')).drafts).toEqual([
      { ...none, name: '伊能 圭一', phone: '090-1234-5678', company: '株式会社さくら' },
      { ...none, name: '山田 花子', notes: 'よろしくお願いします' },
      { ...none, name: '佐藤 健太', position: 'エンジニア' },
    ]);
    expect((await read('vcard21-charset-big5.vcf')).drafts).toEqual([{ ...none, name: '陳大文', phone: '0912-345-678' }]);
  });

  it('nested cards apart, cards named by e-mail or company, escapes, a LABEL without ADR, a relation, broken lines skipped; the card without a name is named in its problem', async () => {
    const { drafts, problems } = await read('nested-and-nameless.vcf');
    expect(drafts).toEqual([
      { ...none, name: 'John Smith', phone: '+1 555 0100', email: 'john@example.com' },
      { ...none, name: 'Fred Friday', phone: '+1 555 0101' },
      { ...none, name: 'Boss' },
      { ...none, name: 'Assistant', phone: '+1 555 0102' },
      { ...none, name: 'service.desk', email: 'service.desk@example.com' },
      { ...none, name: '顺丰速运', phone: '95338', company: '顺丰速运' },
      {
        ...none,
        name: 'Jane "JJ" Doe',
        phone: '+1 555 0103',
        notes: 'Line one\nsays "hi": ok\n地址（家庭）: 12 Elm St New York\n关系（配偶）: John Doe',
      },
    ]);
    expect(problems).toEqual(['第 8 张名片（+86 138 0000 0000）: 缺少姓名']);
  });
});

describe('CSV exports as their programs write them', () => {
  it("Outlook's Unicode CSV: UTF-16, the courtesy title apart from the job title, every column kept", async () => {
    const { drafts, problems } = await read('outlook-utf16.csv');
    expect(problems).toEqual([]);
    expect(drafts).toEqual([
      {
        name: 'Grace Brewster Hopper',
        phone: '+1 212 555 0100',
        email: 'grace@example.com',
        company: 'US Navy',
        position: 'Rear Admiral',
        tags: 'Pioneers, Navy',
        notes: [
          'Wrote the first compiler',
          '电话（工作）: +1 212 555 0199',
          '电话（住宅）: +1 212 555 0111',
          '电话（手机）: +1 917 555 0123',
          '邮箱: hopper@navy.example',
          '邮箱: gh@home.example',
          '称谓: Dr.',
          '部门: Computing',
          '昵称: Amazing Grace',
          '网址: https://grace.example',
          '地址（工作）: 1 Navy Way, Arlington, VA, 22202, United States',
          '地址（家庭）: 12 Elm St, New York, 10001, United States',
        ].join('\n'),
        dates: [day('生日', 1906, 12, 9)],
      },
      { ...none, name: '赵敏', phone: '+86 138 0013 8000', email: 'zhaomin@example.com', company: '腾讯', position: '产品经理' },
    ]);
  });

  it("Google's multi-value cells split into the field and the notes, typed columns labelled, birthday and anniversary", async () => {
    const { drafts } = await read('google-multi.csv');
    expect(drafts).toEqual([
      {
        name: '刘洋',
        phone: '+86 137 0000 2222',
        email: 'liuyang@example.com',
        company: '字节跳动',
        position: '设计师',
        tags: '朋友',
        notes: [
          '电话（手机）: +86 137 0000 3333',
          '电话（工作）: 010-5555 6666',
          '邮箱（个人）: liu.yang@work.example',
          '昵称: 小刘',
          '部门: 用户体验部',
          '网址（Blog）: https://liuyang.example',
          '地址（家庭）: 北京市朝阳区建国路 88 号 100022',
        ].join('\n'),
        dates: [day('生日', 1988, 7, 1), day('纪念日', 2016, 10, 1)],
      },
      { ...none, name: 'Ada Lovelace', email: 'ada@example.org', dates: [day('生日', null, 12, 10)] },
    ]);
  });

  it.each([
    ['big5.csv', ['陳大文', '林小美'], 'chen@example.com.tw'],
    ['windows-1252.csv', ['José Müller', 'François Lefèvre'], 'jose@example.es'],
    ['euc-kr.csv', ['김민준', '이서연', '박지훈'], ''],
    ['gb18030.csv', ['张伟', '李娜', '王芳'], ''],
  ])('%s: the headers and names read', async (name, names, email) => {
    const { drafts, problems } = await read(name);
    expect(problems).toEqual([]);
    expect(drafts.map((d) => d.name)).toEqual(names);
    expect(drafts[0].email).toBe(email);
  });
});

describe('encoding detection on the same names', () => {
  const files = readdirSync(resolve(DATA, 'names')).sort();
  const han = ['李明', '王大山', '山田太郎', '中村美子', '林和夫', '木本正一', '小川三郎', '石井一'];
  const expected: Record<string, string[]> = {
    'euc-kr': ['김민준', '이서연', '박지훈', '최수아', '정우진', '강하은', '조현우', '윤지민'],
    'windows-1252': ['José Müller', 'François Lefèvre', 'Zoë Ødegaard', 'Ángel Núñez', 'Björn Ähnlich', 'Inès Côté', 'Lukasz Nowak', 'Chloé Brontë'],
  };
  it.each(files)('%s', async (file) => {
    const encoding = file.replace(/\.(csv|vcf)$/, '');
    const decoded = decodeText(bytesOf(`names/${file}`));
    expect(decoded).toMatchObject({ ok: true, encoding, confident: true });
    const { drafts } = await read(`names/${file}`);
    expect(drafts.map((d) => d.name)).toEqual(expected[encoding] ?? han);
  });

  it('a single short name is no sure guess: the preview asks', () => {
    expect(decodeText(Uint8Array.from([0xbb, 0xc6]))).toMatchObject({ ok: true, confident: false });
  });

  it('a chosen encoding is used as chosen', () => {
    const sjis = bytesOf('shift_jis.vcf');
    expect(decodeText(sjis, 'gb18030')).toMatchObject({ ok: true, encoding: 'gb18030', confident: true });
    expect(decodeText(sjis, 'shift_jis')).toMatchObject({ ok: true, text: expect.stringContaining('伊能 圭一') });
    expect(decodeText(bytesOf('outlook-utf16.csv'), 'utf-16')).toMatchObject({ encoding: 'utf-16le' });
  });
});

// What the notebook holds of a draft: its fields and its dates.
const held = (d: ContactDraft) => ({ ...d, dates: d.dates ?? [] });

describe('round trip: import, vCard export, import', () => {
  const fixtures = readdirSync(DATA).filter((n) => /\.(vcf|csv)$/.test(n));
  it.each(fixtures)('%s keeps every field', async (name) => {
    const first = (await read(name)).drafts;
    expect(first.length).toBeGreaterThan(0);
    const contacts: Contact[] = first.map((d, i) => contact(`c${i}`, d.name, { ...d }));
    const datesOf = new Map(contacts.map((c, i) => [c.id, first[i].dates]));
    const text = contactsToVcard(contacts, () => undefined, (c) => datesOf.get(c.id));
    const again = (await read('back.vcf', new TextEncoder().encode(text))).drafts;
    expect(again.map(held)).toEqual(first.map(held));
  });
});

describe('CSV export in a spreadsheet', () => {
  const risky = ['=HYPERLINK("http://x.example","点我")', '+86 138 0013 8000', '-1', '@SUM(A1)', '\tTab', "'=already", "'plain", '普通'];
  it('writes cells a spreadsheet would run with a leading apostrophe', () => {
    const csv = contactsToCsv([contact('a', '甲', { company: risky[0], phone: risky[1], notes: risky[3] })]);
    expect(csv.split('\r\n')[1]).toBe(`甲,'+86 138 0013 8000,,"'=HYPERLINK(""http://x.example"",""点我"")",,,'@SUM(A1)`);
  });

  it('reads back through the import as the same text', async () => {
    const contacts = risky.map((text, i) => contact(`c${i}`, `人${i}`, { company: text, position: text.trim() }));
    const { drafts } = await read('kinloom-contacts.csv', new TextEncoder().encode(contactsToCsv(contacts)));
    expect(drafts.map((d) => d.company)).toEqual(risky.map((t) => t.trim()));
    expect(drafts.map((d) => d.position)).toEqual(risky.map((t) => t.trim()));
  });
});

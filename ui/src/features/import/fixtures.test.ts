// The fixture files of each format, read as the dialog reads them.
import { readFileSync } from 'node:fs';
import { resolve } from 'node:path';
import { describe, expect, it } from 'vitest';
import { draftsOf, parseFile } from './importFile';

const DATA = resolve(__dirname, '../../../../tests/data/import');

async function drafts(name: string) {
  const file = await parseFile(name, new Uint8Array(readFileSync(resolve(DATA, name))));
  return draftsOf(file);
}

describe('fixtures', () => {
  it('Android 2.1 cards: quoted-printable UTF-8, bare types, N without FN, its own X-ANDROID-CUSTOM rows', async () => {
    const { rows, problems } = await drafts('android-2.1.vcf');
    expect(problems).toEqual([]);
    expect(rows.map((r) => r.draft)).toEqual([
      {
        name: '黄小明',
        phone: '138 0013 8000',
        email: 'xiaoming@example.com',
        company: '腾讯',
        position: '产品经理',
        tags: '',
        notes: '第一行\n第二行；含分号\n电话（住宅）: 010-6666 8888\n部门: 微信事业群',
      },
      {
        name: 'Grace Hopper',
        phone: '+1 212 555 0100',
        email: 'grace@example.com',
        company: '',
        position: '',
        tags: '',
        // Android's own rows for a nickname, a relation and an anniversary.
        notes: '昵称: Amazing Grace\n关系（配偶）: Vincent Hopper',
        dates: [{ label: '纪念日', year: 1930, month: 6, day: 15, lunar: false, leap_month: false }],
      },
    ]);
    expect(rows.map((r) => r.card?.index)).toEqual([1, 2]);
  });

  it('an Apple 3.0 card: groups with labels, the preferred number, escapes, folding', async () => {
    const { rows, problems } = await drafts('apple-3.0.vcf');
    expect(problems).toEqual([]);
    expect(rows[0].draft).toEqual({
      name: '张伟',
      phone: '+86 186 0000 2222',
      email: 'zhangwei@example.com',
      company: '阿里巴巴, 杭州',
      position: '高级工程师',
      tags: '同事, 大学同学',
      notes:
        '喜欢喝茶\n周末常去西湖, 也爱爬山；这一行很长很长很长很长很长很长很长很长很长很长很长很长很长很长\n' +
        '电话（手机）: 139 0000 1111\n邮箱（公司邮箱）: wei.zhang@work.example\n部门: 技术部\n社交账号（weibo）: http://weibo.com/zhangwei',
    });
    expect(rows[1].draft.name).toBe('Ada Lovelace');
    expect(rows[1].draft.company).toBe('Analytical Engines');
  });

  it('a 4.0 card', async () => {
    const { rows } = await drafts('vcard-4.0.vcf');
    expect(rows[0].draft).toMatchObject({
      name: 'Tim Berners-Lee',
      phone: '+44-20-7946-0000',
      email: 'timbl@example.org',
      tags: 'web, inventors',
    });
  });

  it("Google's CSV: labels without the system ones, a name in parts", async () => {
    const { rows, problems } = await drafts('google.csv');
    expect(problems).toEqual([]);
    expect(rows.map((r) => r.draft)).toEqual([
      {
        name: '李雷',
        phone: '+86 135 0000 0001',
        email: 'lilei@example.com',
        company: '新东方',
        position: '老师',
        tags: '朋友, 同学',
        notes: '第一行\n第二行',
        dates: [{ label: '生日', year: 1990, month: 1, day: 1, lunar: false, leap_month: false }],
      },
      {
        name: '韩梅梅',
        phone: '135 0000 0002',
        email: 'hanmeimei@example.com',
        company: '',
        position: '',
        tags: '',
        notes: '',
      },
    ]);
    expect(rows.map((r) => r.line)).toEqual([2, 4]);
  });

  it("Outlook's CSV in English", async () => {
    const { rows } = await drafts('outlook-en.csv');
    expect(rows[0].draft).toEqual({
      name: 'Grace Hopper',
      phone: '+1 212 555 0100',
      email: 'grace@example.com',
      company: 'US Navy',
      position: 'Rear Admiral',
      tags: 'Pioneers, Navy',
      notes: 'Wrote the first compiler\n电话（工作）: +1 212 555 0199',
    });
  });

  it("Outlook's CSV from Chinese Excel, in GBK", async () => {
    const { rows, problems } = await drafts('outlook-zh-gbk.csv');
    expect(problems).toEqual([]);
    expect(rows.map((r) => r.draft)).toEqual([
      {
        name: '黄小明',
        phone: '138 0013 8000',
        email: 'xiaoming@example.com',
        company: '腾讯',
        position: '产品经理',
        tags: '朋友, 同事',
        notes: '老朋友',
      },
      {
        name: '王芳',
        phone: '139 0000 0000',
        email: 'wangfang@example.com',
        company: '华为',
        position: '工程师',
        tags: '同事',
        notes: '',
      },
    ]);
  });
});

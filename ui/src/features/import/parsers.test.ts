import { describe, expect, it } from 'vitest';
import { joinName, tagsFrom } from './contactDraft';
import { readCsv, rowToDraft } from './csv';
import { mapHeaders } from './csvHeaders';
import { decodeText } from './decodeText';
import { draftsOf, parseFile } from './importFile';
import { readExport } from './kinloomJson';
import { problemText } from './parsedFile';

const utf8 = (s: string) => new TextEncoder().encode(s);

async function problemsOf(name: string, bytes: Uint8Array) {
  return draftsOf(await parseFile(name, bytes)).problems.map(problemText);
}

describe('names in parts', () => {
  it.each([
    ['黄', '小明', '黄小明'],
    ['欧阳', '娜娜', '欧阳娜娜'],
    ['Hopper', 'Grace', 'Grace Hopper'],
    ['王', 'Wei', 'Wei 王'],
    ['', '小明', '小明'],
    ['黄', '', '黄'],
    [' 黄 ', ' 小明 ', '黄小明'],
  ])('%s + %s = %s', (family, given, name) => {
    expect(joinName(family, given)).toBe(name);
  });
});

describe('tags', () => {
  it.each([
    [['* myContacts ::: 朋友'], '朋友'],
    [['* myContacts ::: * starred ::: 同学 ::: 朋友'], '同学, 朋友'],
    [['Pioneers;Navy'], 'Pioneers, Navy'],
    [['同事，朋友', '同事'], '同事, 朋友'],
    [['* starred'], ''],
  ])('%j -> %s', (pieces, tags) => {
    expect(tagsFrom(pieces)).toBe(tags);
  });
});

describe('header mapping', () => {
  it.each([
    [
      ['Name', 'Given Name', 'Family Name', 'Group Membership', 'E-mail 1 - Value', 'Phone 1 - Value', 'Birthday'],
      ['name', 'given', 'family', 'tags', 'email', 'phone', 'birthday'],
    ],
    [
      ['First Name', 'Last Name', 'Labels', 'Organization Name', 'Organization Title', 'Notes'],
      ['given', 'family', 'tags', 'company', 'position', 'notes'],
    ],
    [
      ['名', '姓', '电子邮件地址', '移动电话', '公司', '职务', '分组', '备注'],
      ['given', 'family', 'email', 'phone', 'company', 'position', 'tags', 'notes'],
    ],
    [
      ['姓名', '手机', '邮箱', '职位', '标签', '电话', '名字'],
      ['name', 'phone', 'email', 'position', 'tags', 'phone', 'name'],
    ],
    [[' name ', 'PHONE', 'e-mail', 'Company', 'Title', 'notes'], ['name', 'phone', 'email', 'company', 'position', 'notes']],
    // Outlook: "Title" is Mr. or Dr. beside the "Job Title"; every other column finds its place.
    [
      ['Title', 'First Name', 'Middle Name', 'Last Name', 'Job Title', 'E-mail 2 Address', 'Phone 2 - Value'],
      ['notes', 'given', 'middle', 'family', 'position', 'email', 'phone'],
    ],
    [
      ['Nickname', 'Web Page', 'Home Street', 'Business City', 'Department', 'Birthday', 'Anniversary', 'User 1'],
      ['notes', 'notes', 'notes', 'notes', 'notes', 'birthday', 'anniversary', 'skip'],
    ],
    [
      ['称谓', '名', '中间名', '姓', '职务', '商务地址 街道', '住宅电话', '网页', '生日', '纪念日'],
      ['notes', 'given', 'middle', 'family', 'position', 'notes', 'phone', 'notes', 'birthday', 'anniversary'],
    ],
  ])('%j', (headers, targets) => {
    expect(mapHeaders(headers)).toEqual(targets);
  });

  it('a column mapped by hand', () => {
    const table = readCsv('昵称,号码\n小明,138\n');
    if ('fatal' in table) throw new Error(table.fatal);
    expect(mapHeaders(table.headers)).toEqual(['notes', 'skip']);
    expect(rowToDraft(table.headers, ['name', 'phone'], table.rows[0].cells)).toMatchObject({
      name: '小明',
      phone: '138',
    });
  });
});

describe('a row as a contact', () => {
  it('a column kept in the notes by hand is labelled by its header; the notes column is not', () => {
    const headers = ['姓名', '微信', '备注'];
    expect(rowToDraft(headers, ['name', 'notes', 'notes'], ['甲', 'wx123', '老同学']).notes).toBe('老同学\n微信: wx123');
  });

  it('with no name column, the e-mail or the company names it', () => {
    expect(rowToDraft(['邮箱', '公司'], ['email', 'company'], ['kefu@example.com', '顺丰速运']).name).toBe('kefu');
    expect(rowToDraft(['电话', '公司'], ['phone', 'company'], ['95338', '顺丰速运']).name).toBe('顺丰速运');
  });

  it.each([
    ['1990-08-15', { year: 1990, month: 8, day: 15 }],
    ['--08-15', { year: null, month: 8, day: 15 }],
    ['8/15/1990', { year: 1990, month: 8, day: 15 }],
    ['1990/8/15', { year: 1990, month: 8, day: 15 }],
    ['1990年8月15日', { year: 1990, month: 8, day: 15 }],
    ['15.8.1990', { year: 1990, month: 8, day: 15 }],
  ])('the birthday %s', (cell, date) => {
    expect(rowToDraft(['Name', 'Birthday'], ['name', 'birthday'], ['甲', cell]).dates).toEqual([
      { label: '生日', ...date, lunar: false, leap_month: false },
    ]);
  });

  it("Outlook's empty date is none; a date that is no date is kept in the notes", () => {
    expect(rowToDraft(['Name', 'Birthday'], ['name', 'birthday'], ['甲', '0/0/00'])).toMatchObject({ notes: '' });
    expect(rowToDraft(['Name', 'Birthday'], ['name', 'birthday'], ['甲', '0/0/00']).dates).toBeUndefined();
    expect(rowToDraft(['Name', 'Birthday'], ['name', 'birthday'], ['甲', '夏天'])).toMatchObject({ notes: '生日: 夏天' });
  });
});

describe('csv', () => {
  it.each([
    ['comma', '姓名,电话\n张三,1\n'],
    ['semicolon', '姓名;电话\n张三;1\n'],
    ['tab', '姓名\t电话\n张三\t1\n'],
  ])('%s separated', (_what, text) => {
    const table = readCsv(text);
    if ('fatal' in table) throw new Error(table.fatal);
    expect(table.rows.map((r) => r.cells)).toEqual([['张三', '1']]);
  });

  it('ragged rows are problems with their lines, the rest is kept', async () => {
    const text = '姓名,电话\n张三,1\n李四\n"王\n五",3\n赵六,4,多余\n钱七,5\n';
    const { rows, problems } = draftsOf(await parseFile('a.csv', utf8(text)));
    expect(rows.map((r) => [r.line, r.draft.name])).toEqual([
      [2, '张三'],
      [4, '王\n五'],
      [7, '钱七'],
    ]);
    expect(problems.map(problemText)).toEqual(['第 3 行: 有 1 列，表头有 2 列', '第 6 行: 有 3 列，表头有 2 列']);
  });
});

describe('text decoding', () => {
  it.each([
    ['UTF-8 with BOM', [0xef, 0xbb, 0xbf, 0xe9, 0xbb, 0x84], '黄', 'utf-8'],
    ['UTF-8', [0xe9, 0xbb, 0x84], '黄', 'utf-8'],
    ['GB18030', [0xbb, 0xc6], '黄', 'gb18030'],
  ])('%s', (_what, bytes, text, encoding) => {
    expect(decodeText(Uint8Array.from(bytes))).toMatchObject({ ok: true, text, encoding });
  });
});

describe('bad input: a clear message, nothing kept', () => {
  const binary = Uint8Array.from({ length: 4096 }, (_v, i) => (i * 37) % 256);
  const huge = new Uint8Array(50 * 1024 * 1024).fill(0x41);
  it.each([
    ['empty.vcf', new Uint8Array(0), ['文件是空的']],
    ['photo.vcf', binary, ['不是文本文件']],
    ['huge.csv', huge, ['文件太大（50 MB），最多 20 MB']],
    ['noend.vcf', utf8('BEGIN:VCARD\nVERSION:3.0\nFN:甲\n'), ['第 1 张名片（甲）: 名片没有结束（缺少 END:VCARD）']],
    ['nothing.vcf', utf8('hello\n'), ['文件里没有名片（BEGIN:VCARD）']],
    ['long.csv', utf8(`姓名\n${'长'.repeat(10000)}\n`), ['第 2 行: 姓名太长（超过 200 个字）']],
    [
      'long.vcf',
      utf8(`BEGIN:VCARD\nVERSION:3.0\nFN:${'长'.repeat(300)}\nEND:VCARD\n`),
      [`第 1 张名片（${'长'.repeat(20)}…）: 姓名太长（超过 200 个字）`],
    ],
    ['noname.csv', utf8('姓名,电话\n,138\n'), ['第 2 行: 缺少姓名']],
    ['other.json', utf8('{"name":"x"}'), ['不是 Kinloom 导出的数据文件（应有 contacts、relations 和 interactions 三个列表）']],
    ['broken.json', utf8('{"contacts":['), ['不是有效的 JSON 文件']],
    [
      'bad.vcf',
      utf8('BEGIN:VCARD\nVERSION:3.0\nFN:甲\nEND:VCARD\nBEGIN:VCARD\nVERSION:3.0\nno colon here\nEND:VCARD\n'),
      ['第 2 张名片: 缺少姓名'],
    ],
  ])('%s', async (name, bytes, problems) => {
    expect(await problemsOf(name, bytes)).toEqual(problems);
  });

  it('an empty CSV body has no header', async () => {
    expect(await problemsOf('blank.csv', utf8('\n\n'))).toEqual(['文件里没有表头']);
  });
});

describe('the JSON export', () => {
  it('is read back with its ids and times', () => {
    const doc = {
      contacts: [{ id: 'c1', name: '甲', created_at: 't', updated_at: 't', avatar_color: '#007aff' }],
      interactions: [{ id: 'i1', contact_id: 'c1', date: '2024-01-01' }],
      relations: [],
    };
    expect(readExport(JSON.stringify(doc, null, 2))).toEqual(doc);
  });
});

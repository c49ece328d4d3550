import { describe, expect, it } from 'vitest';
import type { Contact } from '../../api/types';
import { jumpTarget, pinyinRows, isHeader } from './contactOrder';
import { computePinyin, matchedRange, matchPinyin, orderKey, pinyinQuery } from './pinyin';
import { filterContacts, narrowingFilter } from './search';
import { contact } from '../../test/records';

describe('a name reads in surname mode', () => {
  it.each([
    ['曾军', 'zeng jun', 'zj'],
    ['单雄信', 'shan xiong xin', 'sxx'],
    ['仇大', 'qiu da', 'qd'],
    ['解缙', 'xie jin', 'xj'],
    ['区家明', 'ou jia ming', 'ojm'],
    ['朴树', 'piao shu', 'ps'],
    ['覃斌', 'qin bin', 'qb'],
    ['翟志', 'zhai zhi', 'zz'],
    ['欧阳锋', 'ou yang feng', 'oyf'],
    ['司马懿', 'si ma yi', 'smy'],
    ['诸葛亮', 'zhu ge liang', 'zgl'],
    ['上官婉儿', 'shang guan wan er', 'sgwe'],
    ['尉迟恭', 'yu chi gong', 'ycg'],
    ['长孙无忌', 'zhang sun wu ji', 'zswj'],
    ['澹台灭明', 'tan tai mie ming', 'ttmm'],
    ['张三', 'zhang san', 'zs'],
    ['吕布', 'lv bu', 'lb'],
    ['李A3', 'li', 'l'],
    ['John Smith', '', ''],
    ['', '', ''],
    ['@!', '', ''],
  ])('%s', (name, full, initials) => {
    expect(computePinyin(name)).toEqual({ full, initials });
  });
});

const person = (id: string, name: string, company = '', tags = ''): Contact =>
  contact(id, name, { company, tags, avatar_color: '#007aff' });

const full = (c: Contact) => computePinyin(c.name).full;

describe('pinyin search', () => {
  const contacts = [
    person('1', '张三'),
    person('2', '李四', '星河'),
    person('3', '吕小明'),
    person('4', '欧阳锋'),
    person('5', 'Alice'),
    person('6', '曾军'),
  ];
  const names = (text: string) => filterContacts(contacts, text, full).map((c) => c.name);
  it.each([
    ['zhangsan', ['张三']],
    ['zhang san', ['张三']],
    ['ZS', ['张三']],
    ['zs', ['张三']],
    ['zhangs', ['张三']],
    ['zsan', ['张三']],
    ['lv', ['吕小明']],
    ['lü', ['吕小明']],
    ['lxm', ['吕小明']],
    ['oyf', ['欧阳锋']],
    ['ouyang', ['欧阳锋']],
    ['zj', ['曾军']],
    ['cj', []],
    ['星河', ['李四']],
    ['alice', ['Alice']],
    ['Alice', ['Alice']],
    ['xyz', []],
  ])('%s', (text, expected) => {
    expect(names(text)).toEqual(expected);
  });

  it('narrows as the text grows and answers as a fresh filter would', () => {
    const filter = narrowingFilter(contacts, full);
    for (const text of ['z', 'zh', 'zha', 'zhan', 'zhang', 'zhangs', 'zs', 'z', '', 'l', 'lv']) {
      expect(filter(text)).toEqual(filterContacts(contacts, text, full));
    }
  });

  it('the corrected pinyin wins over the computed one', () => {
    const corrected = (c: Contact) => (c.id === '6' ? 'ceng jun' : full(c));
    expect(filterContacts(contacts, 'cj', corrected).map((c) => c.name)).toEqual(['曾军']);
    expect(filterContacts(contacts, 'zj', corrected).map((c) => c.name)).toEqual([]);
  });

  it('finds which characters the pinyin read', () => {
    expect(matchedRange('欧阳锋', matchPinyin('ou yang feng', pinyinQuery('yangf'))!)).toEqual([1, 3]);
    expect(matchedRange('张三', matchPinyin('zhang san', 'zs')!)).toEqual([0, 2]);
  });
});

describe('pinyin order', () => {
  const contacts = [
    person('1', '赵六'),
    person('2', '张三'),
    person('3', '阿明'),
    person('4', 'bob'),
    person('5', '123'),
    person('6', '#标签'),
    person('7', '曾军'),
    person('8', '欧阳锋'),
    person('9', 'Zed'),
    person('10', '张三'),
    person('11', ''),
  ];
  it('sorts by pinyin then character, Latin among them, digits and symbols under # last', () => {
    const { rows } = pinyinRows(contacts, full);
    const shown = rows.map((r) => (isHeader(r) ? r.section : r.name));
    expect(shown).toEqual(['A', '阿明', 'B', 'bob', 'O', '欧阳锋', 'Z', 'Zed', '曾军', '张三', '张三', '赵六', '#', '', '123', '#标签']);
  });

  it('picks the rows of a search out of the whole list sorted ahead, as a sort of them alone would', () => {
    const whole = { list: contacts, version: 1 };
    for (const text of ['', 'z', '张', 'b', '1', 'zs']) {
      const shown = filterContacts(contacts, text, full);
      expect(pinyinRows(shown, full, whole)).toEqual(pinyinRows(shown, full));
    }
  });

  it('keeps the order of equal names as given', () => {
    const { rows } = pinyinRows(contacts, full);
    const ids = rows.filter((r) => !isHeader(r) && r.name === '张三').map((r) => (r as Contact).id);
    expect(ids).toEqual(['2', '10']);
  });

  it('the index jumps to the letter, or the next letter there is', () => {
    const { starts } = pinyinRows(contacts, full);
    expect(jumpTarget(starts, 'A')).toBe(0);
    expect(jumpTarget(starts, 'Z')).toBe(starts.get('Z'));
    expect(jumpTarget(starts, 'C')).toBe(starts.get('O'));
    expect(jumpTarget(starts, '#')).toBe(starts.get('#'));
  });

  it('a corrected pinyin that does not line up with the characters still sorts by itself', () => {
    expect(orderKey('曾军', 'zeng jun')).toBe('zeng jun');
    expect(orderKey('李A3', 'li')).toBe('li a3');
    expect(orderKey('张三', 'zhang')).toBe('zhang 张三');
  });
});

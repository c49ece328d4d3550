import { describe, expect, it } from 'vitest';
import { contact } from '../../test/records';
import { contactToVcard } from '../export/vcardWriter';
import { readCard, splitCards } from './vcard';
import type { DraftDate } from './vcardDates';

const date = (label: string, month: number, day: number, year: number | null, lunar = false, leap = false): DraftDate => ({
  label,
  month,
  day,
  year,
  lunar,
  leap_month: leap,
});

const read = (text: string) => {
  const card = readCard(splitCards(text)[0]);
  if ('problem' in card) throw new Error(card.problem);
  return card.draft;
};

const card = (...lines: string[]) => ['BEGIN:VCARD', 'VERSION:3.0', 'FN:张三', ...lines, 'END:VCARD'].join('\r\n');

describe('vCard dates, written and read back', () => {
  it.each<[string, DraftDate[], string[]]>([
    ['a birthday with its year', [date('生日', 8, 15, 1990)], ['BDAY:1990-08-15']],
    ['a birthday without a year', [date('生日', 8, 5, null)], ['BDAY:--0805']],
    ['an anniversary with its year', [date('纪念日', 5, 20, 2016)], ['ANNIVERSARY:2016-05-20']],
    ['February 29 without a year', [date('纪念日', 2, 29, null)], ['ANNIVERSARY:--0229']],
    ['a lunar birthday', [date('生日', 8, 15, 1990, true)], ['X-KINLOOM-DATE;X-CALENDAR=lunar;X-LABEL=生日:1990-08-15']],
    ['a lunar leap-month date without a year', [date('生日', 4, 10, null, true, true)], ['X-KINLOOM-DATE;X-CALENDAR=lunar-leap;X-LABEL=生日:--0410']],
    ['a lunar leap month with its year', [date('忌日', 4, 30, 2020, true, true)], ['X-KINLOOM-DATE;X-CALENDAR=lunar-leap;X-LABEL=忌日:2020-04-30']],
    ['another label', [date('结婚纪念日', 10, 1, 2010)], ['X-KINLOOM-DATE;X-CALENDAR=gregorian;X-LABEL=结婚纪念日:2010-10-01']],
    ['a label with ";" and ","', [date('入职; 第一天, 新', 3, 1, null)], ['X-KINLOOM-DATE;X-CALENDAR=gregorian;X-LABEL="入职; 第一天, 新":--0301']],
    [
      'a second birthday and every kind at once',
      [date('生日', 1, 2, 1980), date('生日', 3, 4, null), date('纪念日', 5, 6, null), date('生日', 12, 30, 1985, true)],
      [
        'BDAY:1980-01-02',
        'X-KINLOOM-DATE;X-CALENDAR=gregorian;X-LABEL=生日:--0304',
        'ANNIVERSARY:--0506',
        'X-KINLOOM-DATE;X-CALENDAR=lunar;X-LABEL=生日:1985-12-30',
      ],
    ],
  ])('%s', (_, dates, lines) => {
    const text = contactToVcard(contact('a', '张三', { notes: '老同学' }), undefined, dates);
    expect(text).toContain(lines.map((l) => `${l}\r\n`).join(''));
    const draft = read(text);
    expect(draft.dates).toEqual(dates);
    expect(draft.notes).toBe('老同学');
  });

  it('writes nothing for a contact without dates and reads no dates back', () => {
    const text = contactToVcard(contact('a', '张三'));
    expect(text).not.toMatch(/BDAY|ANNIVERSARY|X-KINLOOM/);
    expect(read(text).dates).toBeUndefined();
  });
});

describe('vCard dates other programs write', () => {
  it.each<[string, string, DraftDate[]]>([
    ['basic form', 'BDAY:19900815', [date('生日', 8, 15, 1990)]],
    ['VALUE=date', 'BDAY;VALUE=date:1990-08-15', [date('生日', 8, 15, 1990)]],
    ['a date and time', 'BDAY:1990-08-15T00:00:00Z', [date('生日', 8, 15, 1990)]],
    ['vCard 4.0 without a year', 'BDAY:--08-15', [date('生日', 8, 15, null)]],
    ["Apple's stand-in year", 'BDAY;X-APPLE-OMIT-YEAR=1604:1604-08-15', [date('生日', 8, 15, null)]],
    ['X-ANNIVERSARY', 'X-ANNIVERSARY:2016-05-20', [date('纪念日', 5, 20, 2016)]],
    ['ANNIVERSARY in basic form', 'ANNIVERSARY:20160520', [date('纪念日', 5, 20, 2016)]],
    ['the older form of our own', 'X-KINLOOM-DATE:lunar;--0815;生日', [date('生日', 8, 15, null, true)]],
    ['the older form as a server escapes it', 'X-KINLOOM-DATE:lunar\\;--0815\\;满月', [date('满月', 8, 15, null, true)]],
    ['our own in parameters', 'X-KINLOOM-DATE;X-LABEL=忌日;X-CALENDAR=lunar-leap:--0410', [date('忌日', 4, 10, null, true, true)]],
  ])('%s: %s', (_, line, dates) => {
    expect(read(card(line)).dates).toEqual(dates);
  });

  it.each([
    ['BDAY;VALUE=text:circa 1800', '生日: circa 1800'],
    ['BDAY:1990-13-01', '生日: 1990-13-01'],
    ['X-KINLOOM-DATE:julian;--0101;生日', '生日: julian;--0101;生日'],
    ['X-KINLOOM-DATE:lunar;--0131;满月', '满月: lunar;--0131;满月'],
  ])('keeps an unreadable %s in the notes', (line, note) => {
    const draft = read(card('NOTE:旧备注', line));
    expect(draft.dates).toBeUndefined();
    expect(draft.notes).toBe(`旧备注\n${note}`);
  });

  it('reads a vCard 2.1 birthday', () => {
    const text = ['BEGIN:VCARD', 'VERSION:2.1', 'N:张;三;;;', 'BDAY:1990-08-15', 'END:VCARD'].join('\r\n');
    expect(read(text).dates).toEqual([date('生日', 8, 15, 1990)]);
  });
});

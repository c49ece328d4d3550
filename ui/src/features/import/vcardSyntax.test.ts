import { describe, expect, it } from 'vitest';
import { logicalLines, parseProperty, splitValue, unescapeText, unfoldBytes } from './vcardSyntax';

const bytes = (s: string) => new TextEncoder().encode(s);
const text = (b: Uint8Array) => new TextDecoder().decode(b);

describe('content lines', () => {
  it.each([
    ['TEL;HOME:010', { name: 'TEL', group: '', types: ['home'], value: '010' }],
    ['EMAIL;INTERNET;PREF:a@b.cn', { name: 'EMAIL', types: ['internet', 'pref'], value: 'a@b.cn' }],
    ['item1.TEL;type=CELL;type=pref:138', { name: 'TEL', group: 'item1', types: ['cell', 'pref'], value: '138' }],
    ['TEL;TYPE="work,voice";VALUE=uri:tel:+1', { types: ['work', 'voice'], params: { value: 'uri' }, value: 'tel:+1' }],
    ['ADR;LABEL="a:b;c";TYPE=work:;;x', { params: { label: 'a:b;c' }, types: ['work'], value: ';;x' }],
    ['NOTE;ENCODING=QUOTED-PRINTABLE;CHARSET=GBK:=C4=E3', { encoding: 'QUOTED-PRINTABLE', charset: 'GBK' }],
    ['N;QUOTED-PRINTABLE:=E9=BB=84', { encoding: 'QUOTED-PRINTABLE', types: [] }],
    ['x-custom:v', { name: 'X-CUSTOM', value: 'v' }],
  ])('%s', (line, expected) => {
    expect(parseProperty(line)).toMatchObject(expected);
  });

  it.each(['no colon here', ':value', 'BAD NAME:x', 'TEL;TYPE="open:'])('%s is no property', (line) => {
    expect(parseProperty(line)).toBeNull();
  });

  it('unescapes the standard and the common non-standard escapes', () => {
    expect(unescapeText('a\\nb\\Nc\\,d\\;e\\\\f\\"g\\:h')).toBe('a\nb\nc,d;e\\f"g:h');
    expect(splitValue('Doe\\;Jr;John;;', ';')).toEqual(['Doe;Jr', 'John', '', '']);
  });
});

describe('folds and line ends', () => {
  it.each([
    ['CRLF and a space', 'FN:A\r\n B\r\n', 'FN:AB\r\n'],
    ['LF and a tab', 'FN:A\n\tB\n', 'FN:AB\n'],
    ['CR CR LF', 'FN:A\r\r\n B\r\r\n', 'FN:AB\r\r\n'],
    ['a lone CR', 'FN:A\r B', 'FN:AB'],
  ])('%s', (_what, input, output) => {
    expect(text(unfoldBytes(bytes(input)))).toBe(output);
  });

  it('joins a character split by a fold at a fixed byte count', () => {
    const whole = bytes('FN:黄小明');
    const folded = Uint8Array.from([...whole.subarray(0, 5), 0x0d, 0x0a, 0x20, ...whole.subarray(5)]);
    expect(text(unfoldBytes(folded))).toBe('FN:黄小明');
  });

  it('leaves UTF-16 to be unfolded as text', () => {
    const utf16 = Uint8Array.from([0xff, 0xfe, 0x41, 0, 0x0a, 0, 0x20, 0, 0x42, 0]);
    expect(unfoldBytes(utf16)).toBe(utf16);
    expect(logicalLines('A\n B\r\r\n\r\nC')).toEqual(['AB', 'C']);
  });
});

import { describe, expect, it } from 'vitest';
import { autoLockInRange, parseAutoLockInput, shownAutoLockText } from './autoLockInput';

describe('auto-lock input', () => {
  it.each([
    ['5', 5],
    ['0', 0],
    ['', 0],
    ['-3', -3],
    ['+7', 7],
    ['-0', 0],
    ['1.9', 1],
    ['-1.9', -1],
    ['12abc', 12],
    ['1e3', 1],
    ['007', 7],
    ['abc', 0],
    ['-', 0],
    ['.5', 0],
    [' 5', 0],
    ['2147483648', 2147483648],
  ])('%j becomes %d', (text, value) => {
    expect(Object.is(parseAutoLockInput(text), value)).toBe(true);
  });

  it.each([
    ['12abc', '12'],
    ['007', '7'],
    ['abc', '0'],
    ['', ''],
    ['-', '-'],
    ['1.5', '1'],
    ['99999999999', '99999999999'],
  ])('typed %j shows %j', (text, shown) => {
    expect(shownAutoLockText(text)).toBe(shown);
  });

  it.each([
    [0, true],
    [1440, true],
    [1441, false],
    [-1, false],
    [99999999999, false],
  ])('%d minutes in range: %s', (minutes, ok) => {
    expect(autoLockInRange(minutes)).toBe(ok);
  });
});

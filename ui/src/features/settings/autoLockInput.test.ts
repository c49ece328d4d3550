import { describe, expect, it } from 'vitest';
import { parseAutoLockInput } from './autoLockInput';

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
});

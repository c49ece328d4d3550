import { describe, expect, it } from 'vitest';
import { highlightOf } from './highlight';

describe('the matched part of a name', () => {
  it.each([
    ['Grace Hopper', 'GRACE', [0, 5]],
    ['Grace Hopper', ' ｈｏｐ ', [6, 9]],
    ['王Lily', '王l', [0, 2]],
    ['张三', 'zs', [0, 2]],
    ['欧阳锋', 'yangf', [1, 3]],
    ['张三', '138', null],
    ['张三', '  ', null],
  ] as const)('%s / "%s"', (name, text, expected) => {
    expect(highlightOf({ id: 'c', name }, text)).toEqual(expected);
  });
});

import { describe, expect, it } from 'vitest';
import { userErrorText } from './errorText';

describe('userErrorText', () => {
  it.each([
    ['数据库错误: database is locked', '数据正被另一个 Kinloom 使用，请稍后再试'],
    ['数据库错误: disk I/O error', '数据库错误: disk I/O error'],
    ['主密码记录已损坏', '主密码记录已损坏'],
    [42, '42'],
  ])('%s -> %s', (given, shown) => {
    expect(userErrorText(given)).toBe(shown);
  });
});

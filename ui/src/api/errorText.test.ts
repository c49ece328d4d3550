import { describe, expect, it } from 'vitest';
import { CONTACT_GONE, RECORD_GONE, SAVE_FAILED, STORE_BUSY, VAULT_LOCKED, failureText, userErrorText } from './errorText';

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

describe('failureText', () => {
  it.each([
    ['数据库错误: FOREIGN KEY constraint failed', 'record', CONTACT_GONE],
    ['未找到记录: 5b1c', 'contact', CONTACT_GONE],
    ['未找到记录: 5b1c', 'record', RECORD_GONE],
    ['数据库错误: database is locked', 'contact', STORE_BUSY],
    ['应用已锁定', 'record', VAULT_LOCKED],
    ['数据库错误: disk I/O error', 'contact', SAVE_FAILED],
  ] as const)('%s (%s) → %s, keeping the text as details', (text, subject, sentence) => {
    expect(failureText(text, subject)).toEqual({ sentence, details: text });
  });
});

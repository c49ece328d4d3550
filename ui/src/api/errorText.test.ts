import { describe, expect, it } from 'vitest';
import { commandError } from './bridge';
import { CONTACT_GONE, RECORD_GONE, SAVE_FAILED, STORE_BUSY, VAULT_LOCKED, failureText, userErrorText } from './errorText';

describe('userErrorText', () => {
  it.each([
    [commandError('数据库错误: database is locked', 'busy'), '数据正被另一个 Kinloom 使用，请稍后再试'],
    [commandError('数据库错误: disk I/O error', 'database'), '数据库错误: disk I/O error'],
    [commandError('主密码记录已损坏', 'vault_damaged'), '主密码记录已损坏'],
    // The text alone decides nothing.
    ['数据库错误: database is locked', '数据库错误: database is locked'],
    [42, '42'],
  ])('%s -> %s', (given, shown) => {
    expect(userErrorText(given)).toBe(shown);
  });
});

describe('failureText', () => {
  it.each([
    ['数据库错误: FOREIGN KEY constraint failed', 'foreign_key', 'record', CONTACT_GONE],
    ['未找到记录: 5b1c', 'not_found', 'contact', CONTACT_GONE],
    ['未找到记录: 5b1c', 'not_found', 'record', RECORD_GONE],
    ['数据库错误: database is locked', 'busy', 'contact', STORE_BUSY],
    ['应用已锁定', 'app_locked', 'record', VAULT_LOCKED],
    ['数据库错误: disk I/O error', 'database', 'contact', SAVE_FAILED],
    ['未找到记录: 5b1c', 'unknown', 'contact', SAVE_FAILED],
  ] as const)('%s (%s, %s) → %s, keeping the text as details', (message, kind, subject, sentence) => {
    expect(failureText({ message, kind }, subject)).toEqual({ sentence, details: message });
  });
});

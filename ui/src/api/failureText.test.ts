import { describe, expect, it } from 'vitest';
import { CONTACT_GONE, RECORD_GONE, SAVE_FAILED, STORE_BUSY, VAULT_LOCKED, failureText } from './failureText';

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

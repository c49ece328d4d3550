// The sentence a user can act on for a failed change, with the core's own
// text kept as the details. The core's texts themselves never change.
export interface FailureText {
  sentence: string;
  details: string;
}

// What the change was about, for the "no such row" case.
export type FailureSubject = 'contact' | 'record';

export const CONTACT_GONE = '这位联系人已被删除，请刷新后重试';
export const RECORD_GONE = '这条记录已被删除，请刷新后重试';
export const STORE_BUSY = '数据正被另一个程序使用，请稍后重试';
export const VAULT_LOCKED = '已锁定，请解锁后重试';
export const SAVE_FAILED = '保存失败，请重试';

export function failureText(coreText: string, subject: FailureSubject = 'contact'): FailureText {
  let sentence = SAVE_FAILED;
  if (coreText.includes('FOREIGN KEY constraint failed')) sentence = CONTACT_GONE;
  else if (coreText.startsWith('未找到记录')) sentence = subject === 'contact' ? CONTACT_GONE : RECORD_GONE;
  else if (coreText.includes('database is locked') || coreText.includes('database is busy')) sentence = STORE_BUSY;
  else if (coreText === '应用已锁定') sentence = VAULT_LOCKED;
  return { sentence, details: coreText };
}

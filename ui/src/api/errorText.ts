// The core's error texts as the user reads them, worded here in one place;
// the core's own texts never change.

// Most errors are shown as they come; these are worded for the user.

// The core's text when the master-password record cannot be used.
export const MASTER_KEY_DAMAGED = '主密码记录已损坏';

// SQLite's busy timeout ran out: another copy holds the store's write lock.
export const STORE_BUSY = '数据正被另一个 Kinloom 使用，请稍后再试';

const SENTENCES: ReadonlyArray<readonly [match: (text: string) => boolean, sentence: string]> = [
  [(text) => text.endsWith('database is locked'), STORE_BUSY],
];

// The error value crosses the bridge as a plain string; anything else is
// turned into text the same way.
export function userErrorText(e: unknown): string {
  const text = String(e);
  for (const [match, sentence] of SENTENCES) if (match(text)) return sentence;
  return text;
}

// A failed change in a dialog: the sentence a user can act on, with the
// core's own text kept as the details.
export interface FailureText {
  sentence: string;
  details: string;
}

// What the change was about, for the "no such row" case.
export type FailureSubject = 'contact' | 'record';

export const CONTACT_GONE = '这位联系人已被删除，请刷新后重试';
export const RECORD_GONE = '这条记录已被删除，请刷新后重试';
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

// The core's failures as the user reads them, decided by their kind in one
// place; the core's own texts never change.
import { type CommandFailure, failureOf } from './bridge';

// SQLite's busy timeout ran out: another copy holds the store's write lock.
export const STORE_BUSY = '数据正被另一个 Kinloom 使用，请稍后再试';

// Most errors are shown as they come; a busy store is worded for the user.
export function userErrorText(e: unknown): string {
  const failure = failureOf(e);
  return failure.kind === 'busy' ? STORE_BUSY : failure.message;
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

const SENTENCES: Record<string, (subject: FailureSubject) => string> = {
  // A relation or interaction naming a contact that was deleted meanwhile.
  foreign_key: () => CONTACT_GONE,
  not_found: (subject) => (subject === 'contact' ? CONTACT_GONE : RECORD_GONE),
  busy: () => STORE_BUSY,
  app_locked: () => VAULT_LOCKED,
};

export function failureText(failure: CommandFailure | null, subject: FailureSubject = 'contact'): FailureText {
  const { message, kind } = failure ?? { message: '', kind: 'unknown' };
  return { sentence: SENTENCES[kind]?.(subject) ?? SAVE_FAILED, details: message };
}

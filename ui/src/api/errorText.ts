// The core's error texts as the user reads them. Most are shown as they come;
// the ones below are worded for the user here, in one place.

// The core's text when the master-password record cannot be used.
export const MASTER_KEY_DAMAGED = '主密码记录已损坏';

const SENTENCES: ReadonlyArray<readonly [match: (text: string) => boolean, sentence: string]> = [
  // SQLite's busy timeout ran out: another copy holds the store's write lock.
  [(text) => text.endsWith('database is locked'), '数据正被另一个 Kinloom 使用，请稍后再试'],
];

// The error value crosses the bridge as a plain string; anything else is
// turned into text the same way.
export function userErrorText(e: unknown): string {
  const text = String(e);
  for (const [match, sentence] of SENTENCES) if (match(text)) return sentence;
  return text;
}

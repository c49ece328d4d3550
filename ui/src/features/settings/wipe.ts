export const WIPE_QUESTIONS = ['确认清除所有数据？此操作不可恢复！', '再次确认：真的要清除所有数据吗？'] as const;

// Both questions must be answered OK before anything is sent.
export async function wipeAfterTwoQuestions(
  confirm: (question: string) => boolean,
  wipe: () => Promise<void>,
): Promise<boolean> {
  for (const question of WIPE_QUESTIONS) {
    if (!confirm(question)) return false;
  }
  await wipe();
  return true;
}

import { WIPE_QUESTIONS } from '../../store/vaultRules';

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

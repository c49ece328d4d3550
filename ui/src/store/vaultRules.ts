// The master password's rules shared by the first screen and the settings:
// the setup form's rule and the two questions before everything is erased.

// At least 4 characters and an identical confirmation, compared exactly (no
// trimming). Failing it is silent. Characters, not UTF-16 units: two emoji
// are two characters, not four.
const MIN_PASSWORD_CHARACTERS = 4;

export function canSetupPassword(password: string, confirmation: string): boolean {
  return Array.from(password).length >= MIN_PASSWORD_CHARACTERS && password === confirmation;
}

// Asked in turn before a wipe or a start-over; both must be answered OK.
export const WIPE_QUESTIONS = ['确认清除所有数据？此操作不可恢复！', '再次确认：真的要清除所有数据吗？'] as const;

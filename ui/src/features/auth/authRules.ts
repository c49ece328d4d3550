// The setup form's own rule: at least 4 characters and an identical
// confirmation, compared exactly (no trimming). Failing it is silent.
// Characters, not UTF-16 units: two emoji are two characters, not four.
const MIN_PASSWORD_CHARACTERS = 4;

export function canSetupPassword(password: string, confirmation: string): boolean {
  return Array.from(password).length >= MIN_PASSWORD_CHARACTERS && password === confirmation;
}

// The setup form's own rule: at least 4 characters and an identical
// confirmation, compared exactly (no trimming). Failing it is silent.
export function canSetupPassword(password: string, confirmation: string): boolean {
  return password.length >= 4 && password === confirmation;
}

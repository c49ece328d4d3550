const LEADING_INTEGER = /^[+-]?\d+/;

// The integer formed by the text's leading digits (with an optional sign);
// a fraction or anything after the digits is dropped, and text without
// leading digits, an emptied field included, counts as 0.
export function parseAutoLockInput(text: string): number {
  const match = LEADING_INTEGER.exec(text);
  if (!match) return 0;
  const value = Number(match[0]);
  // "-0" is plain 0, so the field shows "0" and compares equal to it.
  return value === 0 ? 0 : value;
}

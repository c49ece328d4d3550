// A spreadsheet runs a cell that starts with "=", "+", "-", "@", a tab or a
// carriage return as a formula (=HYPERLINK(...)). The CSV export writes such
// a cell with a leading "'", and one that already starts with "'" before
// them too; the import takes one "'" off such a cell, so what Kinloom wrote
// reads back as the same text.
const FORMULA = "[=+\\-@\\t\\r]";
const GUARDED = new RegExp(`^'*${FORMULA}`);
const UNGUARD = new RegExp(`^'+${FORMULA}`);

export function guardFormula(text: string): string {
  return GUARDED.test(text) ? `'${text}` : text;
}

export function unguardCell(cell: string): string {
  return UNGUARD.test(cell) ? cell.slice(1) : cell;
}

import type { ContactDraft } from './contactDraft';

// The card a problem is about: its place in the file (from 1) and what
// names it (its name, company, e-mail or number; empty when it has none).
export interface CardRef {
  index: number;
  label: string;
}

// A problem of one file: the line it is on (0 when it is the whole file),
// or for a vCard the card.
export interface Problem {
  line: number;
  text: string;
  card?: CardRef;
}

export function problemText(p: Problem): string {
  if (p.card) return `第 ${p.card.index} 张名片${p.card.label ? `（${p.card.label}）` : ''}: ${p.text}`;
  return p.line > 0 ? `第 ${p.line} 行: ${p.text}` : p.text;
}

export interface DraftRow {
  line: number;
  draft: ContactDraft;
  card?: CardRef;
}

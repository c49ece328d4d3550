import type { ContactDraft } from './contactDraft';

// A problem of one file: the line it is on (0 when it is the whole file).
export interface Problem {
  line: number;
  text: string;
}

export function problemText(p: Problem): string {
  return p.line > 0 ? `第 ${p.line} 行: ${p.text}` : p.text;
}

export interface DraftRow {
  line: number;
  draft: ContactDraft;
}

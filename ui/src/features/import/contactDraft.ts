import type { DraftDate } from './vcardDates';

// A contact as an import brings it in: the fields of the store's record
// that a file can fill, all texts. No id: the core's duplicate rule applies.
// Dates (from a vCard) are saved once the contact exists.

export interface ContactDraft {
  name: string;
  phone: string;
  email: string;
  company: string;
  position: string;
  tags: string;
  notes: string;
  dates?: DraftDate[];
}

export const DRAFT_FIELDS = ['name', 'phone', 'email', 'company', 'position', 'tags', 'notes'] as const;
export type DraftField = (typeof DRAFT_FIELDS)[number];

export const FIELD_LABELS: Record<DraftField, string> = {
  name: '姓名',
  phone: '电话',
  email: '邮箱',
  company: '公司',
  position: '职位',
  tags: '标签',
  notes: '备注',
};

export const MAX_NAME_LENGTH = 200;

export function emptyDraft(): ContactDraft {
  return { name: '', phone: '', email: '', company: '', position: '', tags: '', notes: '' };
}

// Han characters (with the CJK extensions and compatibility block) and the
// middle dot of transliterated names.
const CHINESE = /^[\p{Script=Han}·]+$/u;

// Family and given name joined as their writer would: 黄 + 小明 → 黄小明 when
// both are Chinese; Grace Hopper (given, a space, family) otherwise.
export function joinName(family: string, given: string): string {
  const f = family.trim();
  const g = given.trim();
  if (!f) return g;
  if (!g) return f;
  if (CHINESE.test(f) && CHINESE.test(g)) return f + g;
  return `${g} ${f}`;
}

// Tags as the store keeps them: "a, b". Google's labels come as
// "* myContacts ::: 朋友"; the system ones start with "* " and are left out.
export function tagsFrom(pieces: string[]): string {
  const tags: string[] = [];
  for (const piece of pieces) {
    for (const raw of piece.split(/:::|[,;，；]/)) {
      const tag = raw.trim();
      if (tag === '' || raw.trimStart().startsWith('* ') || tag.startsWith('* ')) continue;
      if (!tags.includes(tag)) tags.push(tag);
    }
  }
  return tags.join(', ');
}

// The name a contact goes by when its file gives none: the local part of
// its e-mail address, else its company (a courier's or a shop's card).
export function nameOf(written: string, draft: Pick<ContactDraft, 'email' | 'company'>): string {
  const name = written.trim();
  if (name !== '') return name;
  const at = draft.email.lastIndexOf('@');
  const local = (at > 0 ? draft.email.slice(0, at) : '').trim();
  return local || draft.company.trim();
}

// What names a draft in a problem: its name, else its company, e-mail or
// number; a long one cut short.
export function draftLabel(draft: ContactDraft): string {
  const label = [draft.name, draft.company, draft.email, draft.phone].map((s) => s.trim()).find((s) => s !== '') ?? '';
  const chars = [...label.replace(/\s+/g, ' ')];
  return chars.length > 20 ? `${chars.slice(0, 20).join('')}…` : chars.join('');
}

// A problem with a draft that keeps it out, or null.
export function draftProblem(draft: ContactDraft): string | null {
  if (draft.name.trim() === '') return '缺少姓名';
  if ([...draft.name].length > MAX_NAME_LENGTH) return `姓名太长（超过 ${MAX_NAME_LENGTH} 个字）`;
  return null;
}

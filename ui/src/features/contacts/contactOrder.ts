// The contacts page's two orders: the default (the core's, by character code)
// and pinyin, A to Z with a section per letter and "#" last for names that
// start with a digit or a symbol.

import { useEffect, useState } from 'preact/hooks';
import { readPreferences, writePreference } from '../../store/preferences';
import type { Contact } from '../../api/types';
import { orderKey, sectionOf } from './pinyin';

export type ContactOrder = 'default' | 'pinyin';
export const ORDER_PREFERENCE = 'contacts.order';

export interface SectionHeader {
  section: string;
}
export type ContactRow = Contact | SectionHeader;

export const isHeader = (row: ContactRow): row is SectionHeader => 'section' in row;

export const SECTION_LETTERS = [...'ABCDEFGHIJKLMNOPQRSTUVWXYZ', '#'];

const sectionRank = (section: string) => (section === '#' ? 26 : section.charCodeAt(0) - 65);

// How long a slice of the work ahead may hold the window, and how long after
// a new list it starts (its own render and loads go first).
const SLICE_MS = 8;
const IDLE_AFTER_MS = 100;

const keys = new Map<string, string>();
function keyOf(name: string, full: string): string {
  const id = `${name}\u0000${full}`;
  let key = keys.get(id);
  if (key === undefined) {
    key = orderKey(name, full);
    keys.set(id, key);
  }
  return key;
}

const compareText = (a: string, b: string) => (a < b ? -1 : a > b ? 1 : 0);

interface Sorted {
  contacts: Contact[];
  sections: string[];
}

function sortByPinyin(contacts: readonly Contact[], pinyinOf: (c: Contact) => string): Sorted {
  const entries = contacts.map((contact, index) => {
    const key = keyOf(contact.name, pinyinOf(contact));
    return { contact, index, key, section: sectionOf(contact.name, key) };
  });
  entries.sort(
    (a, b) =>
      sectionRank(a.section) - sectionRank(b.section) ||
      compareText(a.key, b.key) ||
      compareText(a.contact.name, b.contact.name) ||
      a.index - b.index,
  );
  return { contacts: entries.map((e) => e.contact), sections: entries.map((e) => e.section) };
}

// The whole list in pinyin order, kept for the last list and pinyin version
// seen: made ahead in idle time, the switch to the pinyin order and every
// search in it only pick rows out of it.
let kept: { list: readonly Contact[]; version: unknown; sorted: Sorted } | null = null;

function sortedList(list: readonly Contact[], pinyinOf: (c: Contact) => string, version: unknown): Sorted {
  if (kept && kept.list === list && kept.version === version) return kept.sorted;
  const sorted = sortByPinyin(list, pinyinOf);
  kept = { list, version, sorted };
  return sorted;
}

// Leaving the page (or locking) lets the kept list go.
export function forgetPinyinOrder(): void {
  kept = null;
}

// The rows of the list in pinyin order, a header before each section, and
// where each section starts. `whole` is the list `contacts` was filtered
// from (in its order) and the version of the pinyin read, when there is one.
export function pinyinRows(
  contacts: readonly Contact[],
  pinyinOf: (c: Contact) => string,
  whole?: { list: readonly Contact[]; version: unknown },
): { rows: ContactRow[]; starts: Map<string, number> } {
  // Filtering keeps the list's order, so the rows shown keep the whole list's order too.
  const sorted = whole ? sortedList(whole.list, pinyinOf, whole.version) : sortByPinyin(contacts, pinyinOf);
  const shown = whole && contacts !== whole.list ? new Set(contacts) : null;
  const rows: ContactRow[] = [];
  const starts = new Map<string, number>();
  for (let i = 0; i < sorted.contacts.length; i++) {
    const contact = sorted.contacts[i];
    if (shown && !shown.has(contact)) continue;
    const section = sorted.sections[i];
    if (!starts.has(section)) {
      starts.set(section, rows.length);
      rows.push({ section });
    }
    rows.push(contact);
  }
  return { rows, starts };
}

// Sorts `list` ahead, once the window is idle: its keys a slice at a time,
// then the sort itself. Returns a cancel function.
export function preparePinyinOrder(
  list: readonly Contact[],
  pinyinOf: (c: Contact) => string,
  version: unknown,
): () => void {
  let next = 0;
  let timer: ReturnType<typeof setTimeout> | undefined;
  const step = () => {
    const until = performance.now() + SLICE_MS;
    while (next < list.length && performance.now() < until) {
      const end = Math.min(list.length, next + 200);
      for (; next < end; next++) keyOf(list[next].name, pinyinOf(list[next]));
    }
    if (next < list.length) timer = setTimeout(step, 0);
    else sortedList(list, pinyinOf, version);
  };
  timer = setTimeout(step, IDLE_AFTER_MS);
  return () => clearTimeout(timer);
}

// The row a letter of the index jumps to: its section, or the next one there is.
export function jumpTarget(starts: Map<string, number>, letter: string): number | null {
  for (let i = SECTION_LETTERS.indexOf(letter); i >= 0 && i < SECTION_LETTERS.length; i++) {
    const start = starts.get(SECTION_LETTERS[i]);
    if (start !== undefined) return start;
  }
  for (let i = SECTION_LETTERS.length - 1; i >= 0; i--) {
    const start = starts.get(SECTION_LETTERS[i]);
    if (start !== undefined) return start;
  }
  return null;
}

// The order the user chose, remembered in the store's preferences.
export function useContactOrder(): [ContactOrder, (order: ContactOrder) => void] {
  const [order, setOrder] = useState<ContactOrder>('default');
  useEffect(() => {
    let live = true;
    void readPreferences().then((prefs) => {
      if (live && prefs[ORDER_PREFERENCE] === 'pinyin') setOrder('pinyin');
    });
    return () => {
      live = false;
    };
  }, []);
  const choose = (next: ContactOrder) => {
    setOrder(next);
    void writePreference(ORDER_PREFERENCE, next);
  };
  return [order, choose];
}

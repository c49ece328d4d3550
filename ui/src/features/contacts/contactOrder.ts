// The contacts page's two orders: the default (the core's, by character code)
// and pinyin, A to Z with a section per letter and "#" last for names that
// start with a digit or a symbol.

import { useEffect, useState } from 'preact/hooks';
import { commandClient } from '../../api/commandClient';
import type { Contact } from '../../api/types';
import { appStore } from '../../store/appStore';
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

// The rows of the list in pinyin order, a header before each section, and
// where each section starts.
export function pinyinRows(
  contacts: readonly Contact[],
  pinyinOf: (c: Contact) => string,
): { rows: ContactRow[]; starts: Map<string, number> } {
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
  const rows: ContactRow[] = [];
  const starts = new Map<string, number>();
  for (const e of entries) {
    if (!starts.has(e.section)) {
      starts.set(e.section, rows.length);
      rows.push({ section: e.section });
    }
    rows.push(e.contact);
  }
  return { rows, starts };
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
    commandClient
      .call('get_preferences')
      .then((prefs) => {
        if (live && prefs[ORDER_PREFERENCE] === 'pinyin') setOrder('pinyin');
      })
      .catch((e: unknown) => appStore.setState({ error: String(e) }));
    return () => {
      live = false;
    };
  }, []);
  const choose = (next: ContactOrder) => {
    setOrder(next);
    commandClient
      .call('set_preference', { key: ORDER_PREFERENCE, value: next })
      .catch((e: unknown) => appStore.setState({ error: String(e) }));
  };
  return [order, choose];
}

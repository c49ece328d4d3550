// Each contact's pinyin, as stored in the core: read once per unlock, then
// kept in step with the contact list. A contact without one, or whose name
// changed since its pinyin was computed, gets it computed here and saved in
// batches; a corrected pinyin is never replaced by a computed one. (The core
// searches by the name's own pinyin, read from the same library's table, or
// by the correction: what is saved here is the document's order's.)

import { useEffect } from 'preact/hooks';
import { useSyncExternalStore } from 'preact/compat';
import { createStore } from 'zustand/vanilla';
import { commandClient } from '../../api/commandClient';
import type { Contact, PinyinEntry } from '../../api/types';
import { appStore } from '../../store/appStore';
import { computePinyin, normalizePinyin, type NamePinyin } from './pinyin';

interface PinyinState {
  loaded: boolean;
  entries: Map<string, PinyinEntry>;
  // Bumped on every change of `entries`, for readers that re-render on it.
  epoch: number;
}

export const pinyinStore = createStore<PinyinState>()(() => ({ loaded: false, entries: new Map(), epoch: 0 }));

const BATCH = 2000;
// Saves sent and not yet answered: the core always has the next one waiting.
const IN_FLIGHT = 2;

// Names looked at between two looks at the clock, and how long the page
// computes before it lets the window paint and take input.
const STEP = 500;
const SLICE_MS = 12;
const breathe = () => new Promise<void>((resolve) => setTimeout(resolve, 0));

// Near the order of the core's index (by contact id): grouped by the ids'
// first letters, so each save adds to a narrow stretch of the index and
// writes few of its pages. A full sort costs the page more than it saves.
function inKeyOrder(contacts: readonly Contact[]): Contact[] {
  const groups = new Map<string, Contact[]>();
  for (const c of contacts) {
    const key = c.id.slice(0, 3);
    const group = groups.get(key);
    if (group) group.push(c);
    else groups.set(key, [c]);
  }
  return [...groups.keys()].sort().flatMap((key) => groups.get(key)!);
}

function store(entries: PinyinEntry[]) {
  const { entries: map, epoch } = pinyinStore.getState();
  for (const e of entries) map.set(e.contact_id, e);
  pinyinStore.setState({ entries: map, epoch: epoch + 1 });
}

async function save(entries: PinyinEntry[]) {
  if (entries.length === 0) return;
  await commandClient.call('save_pinyin', { items: entries });
  store(entries);
}

// The pinyin a contact is searched and ordered by.
export function pinyinOf(contact: Pick<Contact, 'id' | 'name'>): NamePinyin {
  return pinyinStore.getState().entries.get(contact.id) ?? computePinyin(contact.name);
}

export function entryOf(contactId: string): PinyinEntry | undefined {
  return pinyinStore.getState().entries.get(contactId);
}

// The entries the list needs saved: missing, or computed for another name.
export function outdated(contacts: readonly Contact[], entries: Map<string, PinyinEntry>): PinyinEntry[] {
  const out: PinyinEntry[] = [];
  for (const c of contacts) {
    const entry = entries.get(c.id);
    if (entry?.corrected) continue;
    const computed = computePinyin(c.name);
    if (entry && entry.full === computed.full && entry.initials === computed.initials) continue;
    out.push({ contact_id: c.id, full: computed.full, initials: computed.initials, corrected: false });
  }
  return out;
}

let syncing: Promise<void> = Promise.resolve();
// Bumped at every lock: work queued before it asks the core nothing more.
let session = 0;

export function syncPinyin(contacts: readonly Contact[]): Promise<void> {
  const mine = session;
  syncing = syncing.then(async () => {
    if (mine !== session) return;
    const state = pinyinStore.getState();
    if (!state.loaded) {
      const entries = await commandClient.call('get_pinyin');
      pinyinStore.setState({ loaded: true, entries: new Map(entries.map((e) => [e.contact_id, e])), epoch: state.epoch + 1 });
    }
    // A slice at a time, so a first unlock of a large notebook never holds
    // the window; each batch is sent as soon as it is computed.
    const start = performance.now();
    const ordered = inKeyOrder(contacts);
    const inFlight: Promise<void>[] = [];
    const pending: PinyinEntry[] = [];
    let saved = 0;
    const send = async (batch: PinyinEntry[]) => {
      // A correction saved meanwhile stays.
      const { entries } = pinyinStore.getState();
      const saving = save(batch.filter((e) => !entries.get(e.contact_id)?.corrected));
      // Awaited below; a failure meanwhile is not an unhandled one.
      saving.catch(() => undefined);
      inFlight.push(saving);
      saved += batch.length;
      // The core always has the next save waiting, and the user's requests
      // wait behind two saves at most.
      if (inFlight.length >= IN_FLIGHT) await inFlight.shift();
    };
    let sliceStart = start;
    for (let i = 0; i < ordered.length && mine === session; i += STEP) {
      for (const entry of outdated(ordered.slice(i, i + STEP), pinyinStore.getState().entries)) pending.push(entry);
      while (pending.length >= BATCH && mine === session) await send(pending.splice(0, BATCH));
      if (performance.now() - sliceStart > SLICE_MS) {
        await breathe();
        sliceStart = performance.now();
      }
    }
    if (pending.length > 0 && mine === session) await send(pending);
    for (const saving of inFlight) await saving;
    // For the benchmark: how long a pass that computed and saved pinyin took.
    if (saved > 0 && mine === session) performance.measure?.('pinyin-sync', { start });
  });
  return syncing.catch((e: unknown) => appStore.setState({ error: String(e) }));
}

// The pinyin the user wrote for a contact; an empty text, or the computed
// one, goes back to computing it from the name.
export function savePinyinCorrection(contact: Pick<Contact, 'id' | 'name'>, text: string): Promise<void> {
  const computed = computePinyin(contact.name);
  const full = normalizePinyin(text).trim().split(/\s+/).filter(Boolean).join(' ');
  const corrected = full !== '' && full !== computed.full;
  const entry: PinyinEntry = corrected
    ? { contact_id: contact.id, full, initials: full.split(' ').map((s) => s[0]).join(''), corrected }
    : { contact_id: contact.id, full: computed.full, initials: computed.initials, corrected };
  return save([entry]).catch((e: unknown) => appStore.setState({ error: String(e) }));
}

// While unlocked: reads the stored pinyin and keeps it in step with every
// contact list the document loads (created, edited or imported contacts).
export function usePinyinSync() {
  useEffect(() => {
    void appStore.getState().loadContacts();
    let last: Contact[] | null = null;
    const follow = () => {
      const { contacts } = appStore.getState();
      if (contacts === last) return;
      last = contacts;
      void syncPinyin(contacts);
    };
    follow();
    const unsubscribe = appStore.subscribe(follow);
    return () => {
      unsubscribe();
      session++;
      pinyinStore.setState({ loaded: false, entries: new Map(), epoch: 0 });
    };
  }, []);
}

export function usePinyinEpoch(): number {
  return useSyncExternalStore(pinyinStore.subscribe, () => pinyinStore.getState().epoch);
}

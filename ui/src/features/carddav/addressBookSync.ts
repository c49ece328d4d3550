// When the address book is synced: at unlock, every 15 minutes while
// unlocked, and a little after local changes settle; and the state the
// settings section shows. The sync runs in the core on its own thread, so
// none of this holds up the window.

import { createStore } from 'zustand/vanilla';
import { commandClient } from '../../api/commandClient';
import type { AddressBookChoice, CardDavAccount, CardDavSyncCounts } from '../../api/types';
import { changesSent } from '../../api/changeCount';
import { appStore, errorText } from '../../store/appStore';

export const SYNC_EVERY_MS = 15 * 60 * 1000;
// After the unlock, once the first page has what it asked for.
export const FIRST_SYNC_DELAY_MS = 3000;
// Local changes are looked at this often; a sync follows once they stop.
export const CHANGE_LOOK_MS = 5000;

interface SyncState {
  account: CardDavAccount | null;
  loaded: boolean;
  running: boolean;
  // The last sync's counts since the program started.
  lastCounts: CardDavSyncCounts | null;
  error: string | null;
}

export const syncStore = createStore<SyncState>()(() => ({
  account: null,
  loaded: false,
  running: false,
  lastCounts: null,
  error: null,
}));

export function resetSyncStore(): void {
  syncStore.setState({ account: null, loaded: false, running: false, lastCounts: null, error: null });
}

export async function loadAccount(): Promise<CardDavAccount | null> {
  const account = await commandClient.call('carddav_get_account');
  syncStore.setState({ account, loaded: true });
  return account;
}

// The address books at a server, for the user to choose from.
export async function discoverBooks(url: string, username: string, password: string): Promise<AddressBookChoice[]> {
  return (await commandClient.call('carddav_discover', { url, username, password })).addressbooks;
}

// Keeps the account (the core seals the password) and syncs it at once.
export async function connectBook(url: string, username: string, password: string, book: AddressBookChoice) {
  await commandClient.call('carddav_set_account', { url, username, password, addressbook: book.href });
  await loadAccount();
}

// Forgets the account; the contacts stay.
export async function stopSyncing(): Promise<void> {
  await commandClient.call('carddav_remove_account');
  syncStore.setState({ lastCounts: null, error: null });
  await loadAccount();
}

let running: Promise<void> | null = null;
// The changes count once our own sync's writes are in: they are no reason for another.
let changesSeen = -1;

// One sync now, unless one is under way (then that one's end is awaited).
export function syncNow(): Promise<void> {
  if (running) return running;
  syncStore.setState({ running: true, error: null });
  running = (async () => {
    try {
      const counts = await commandClient.call('carddav_sync');
      syncStore.setState({ lastCounts: counts });
      if (counts.created_local + counts.updated_local + counts.deleted_local > 0) {
        await appStore.getState().loadContacts();
      }
    } catch (e) {
      syncStore.setState({ error: errorText(e) });
    } finally {
      changesSeen = changesSent();
      await loadAccount().catch(() => undefined);
      syncStore.setState({ running: false });
      running = null;
    }
  })();
  return running;
}

async function syncIfConnected(): Promise<void> {
  const account = syncStore.getState().loaded ? syncStore.getState().account : await loadAccount();
  if (account) await syncNow();
}

// Starts the schedule; the returned function stops it (at lock).
export function startSyncSchedule(): () => void {
  let lastLook = changesSent();
  let pending = false;
  const first = setTimeout(() => {
    changesSeen = changesSent();
    void syncIfConnected().catch(() => undefined);
  }, FIRST_SYNC_DELAY_MS);
  const every = setInterval(() => void syncIfConnected().catch(() => undefined), SYNC_EVERY_MS);
  const look = setInterval(() => {
    const now = changesSent();
    if (now !== lastLook) {
      // Still changing: wait for the next look.
      lastLook = now;
      pending = changesSeen >= 0 && now !== changesSeen;
      return;
    }
    if (pending && !running) {
      pending = false;
      void syncIfConnected().catch(() => undefined);
    }
  }, CHANGE_LOOK_MS);
  return () => {
    clearTimeout(first);
    clearInterval(every);
    clearInterval(look);
  };
}

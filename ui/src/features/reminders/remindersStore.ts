// The dashboard's reminders and the tags' cadences, asked of the core here;
// a failed call shows its text in the app's error banner.
import { createStore } from 'zustand/vanilla';
import { useSyncExternalStore } from 'preact/compat';
import { commandClient } from '../../api/commandClient';
import type { Reminders, TagCadence } from '../../api/reminderTypes';
import { appStore, errorText } from '../../store/appStore';

interface RemindersState {
  reminders: Reminders | null;
  tagCadences: TagCadence[];
  loadReminders: () => Promise<void>;
  loadTagCadences: () => Promise<void>;
  setTagCadence: (tag: string, days: number | null) => Promise<void>;
}

async function capture(step: () => Promise<void>): Promise<void> {
  try {
    await step();
  } catch (e) {
    appStore.setState({ error: errorText(e) });
  }
}

export const remindersStore = createStore<RemindersState>()((set, get) => ({
  reminders: null,
  tagCadences: [],
  loadReminders: () => capture(async () => set({ reminders: await commandClient.call('get_reminders', {}) })),
  loadTagCadences: () => capture(async () => set({ tagCadences: await commandClient.call('get_tag_cadences') })),
  setTagCadence: (tag, days) =>
    capture(async () => {
      await commandClient.call('set_tag_cadence', { tag, days });
      await get().loadTagCadences();
    }),
}));

export function useReminders<T>(selector: (s: RemindersState) => T): T {
  return useSyncExternalStore(remindersStore.subscribe, () => selector(remindersStore.getState()));
}

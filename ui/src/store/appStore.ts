// Application store: all shared state and every request the document makes.
//
// `appStore` is a vanilla zustand store (getState / setState / subscribe), so
// actions and tests use it without rendering; `useAppStore(selector)`
// (useAppStore.ts) is the hook components read it through. Screens ask
// through the store's actions and the features' own stores, which call
// `commandClient`.
// A selector must return something stored in the state (a field, an action),
// never a freshly built object, or every read counts as a change.
//
// "Capture" below: a failed command puts its text in `error` and the action
// still resolves, so callers that await an action (dialogs closing after a
// save) always resume. `lock` and `exportData` capture nothing.

import { createStore } from 'zustand/vanilla';
import { type CommandFailure, failureOf, onHostFailure, onInFlightChange, onLockedReply } from '../api/bridge';
import { commandClient } from '../api/commandClient';
import { userErrorText } from '../api/errorText';
import type {
  AppSettings,
  Contact,
  CreateContactRequest,
  CreateInteractionRequest,
  CreateRelationRequest,
  DashboardStats,
  Interaction,
  Relation,
  UpdateContactRequest,
  UpdateInteractionRequest,
  UpdateRelationRequest,
} from '../api/types';
import { RELATION_TYPES } from '../api/types';
import { askOnce, newShowing } from './askOnce';

export type View = 'setup' | 'unlock' | 'main';
export type PageKey = 'dashboard' | 'contacts' | 'relations' | 'interactions' | 'settings';

export interface AppData {
  view: View;
  page: string;
  loading: boolean;
  error: string | null;
  // The kind of the failure in `error`, when a command's failure put it there.
  errorKind: string | null;
  contacts: Contact[];
  // Whether `contacts` has been read since the unlock: until then a page
  // says it is loading, never that there is nobody.
  contactsLoaded: boolean;
  // The relations list is read a page at a time (200,000 would hold the
  // window for seconds): how many there are, null until the first page is
  // answered, and the pages answered so far by number.
  relationTotal: number | null;
  relationPages: ReadonlyMap<number, readonly Relation[]>;
  relationPageSize: number;
  interactions: Interaction[];
  // Whether `interactions` answers the current filter yet; until then the page
  // says it is loading, never that there is nothing.
  interactionsLoaded: boolean;
  // The contact whose interactions are listed; null lists the latest of all.
  interactionFilter: string | null;
  dashboard: DashboardStats | null;
  settings: AppSettings;
  // The last unlock found the master-password record damaged: no password can
  // open it, so the unlock screen offers the way out (forgotten password).
  vaultDamaged: boolean;
  // What the setup or lock screen says happened before it came up (a
  // restore, an automatic lock, a wipe); null when it came up as usual.
  authNotice: string | null;
  // Commands sent and not yet answered; the core runs them one at a time.
  pending: number;
}

// `asShown`: the page's own loads as it appears. What was already asked for
// this showing of the page (by the unlock, the click on its entry) is not
// asked again.
export interface LoadOptions {
  asShown?: boolean;
}

export interface AppActions {
  init: () => Promise<void>;
  setPage: (page: string) => void;
  clearError: () => void;
  // The recorded failure, removed from the banner: a dialog shows it itself.
  takeError: () => CommandFailure | null;
  setupPassword: (password: string) => Promise<void>;
  unlock: (password: string) => Promise<void>;
  // `notice`: what the lock screen says of why it came up.
  lock: (notice?: string) => Promise<void>;
  loadContacts: (options?: LoadOptions) => Promise<void>;
  // The changes report whether they succeeded, so a dialog can stay open;
  // a create reports the new contact.
  createContact: (req: CreateContactRequest) => Promise<Contact | null>;
  updateContact: (req: UpdateContactRequest) => Promise<boolean>;
  deleteContact: (id: string) => Promise<boolean>;
  // Reads the list again from its first page; other pages are read as shown.
  loadRelations: () => Promise<void>;
  loadRelationPage: (page: number) => Promise<void>;
  createRelation: (req: CreateRelationRequest) => Promise<boolean>;
  // The dialog sends the whole record, so the list takes it as it is.
  updateRelation: (req: Required<UpdateRelationRequest>) => Promise<boolean>;
  deleteRelation: (id: string) => Promise<boolean>;
  loadInteractions: (contactId?: string | null) => Promise<void>;
  createInteraction: (req: CreateInteractionRequest) => Promise<boolean>;
  updateInteraction: (req: UpdateInteractionRequest) => Promise<boolean>;
  deleteInteraction: (id: string) => Promise<boolean>;
  loadDashboard: (options?: LoadOptions) => Promise<void>;
  loadSettings: () => Promise<void>;
  saveSettings: (settings: AppSettings) => Promise<boolean>;
  exportData: () => Promise<string>;
  wipeAllData: () => Promise<void>;
  // Failures are returned, not captured: the settings section shows them.
  changeMasterPassword: (current: string, next: string) => Promise<void>;
  startOver: () => Promise<void>;
}

export type AppState = AppData & AppActions;

// What the setup and lock screens say of why they came up.
export const RESTORED_NOTICE = '已从备份恢复，请输入这份备份的主密码';
export const AUTO_LOCKED_NOTICE = '已自动锁定';
export const WIPED_NOTICE = '所有数据已清除，请设置新的主密码';
export const STARTED_OVER_NOTICE = '已清除所有数据并重新开始，请设置新的主密码';

export const DEFAULT_SETTINGS: AppSettings = {
  auto_lock_minutes: 5,
  default_relation_type: RELATION_TYPES[0],
};

export function initialAppData(): AppData {
  return {
    view: 'setup',
    page: 'dashboard',
    loading: true,
    error: null,
    errorKind: null,
    contacts: [],
    contactsLoaded: false,
    relationTotal: null,
    relationPages: new Map(),
    relationPageSize: 0,
    interactions: [],
    interactionsLoaded: false,
    interactionFilter: null,
    dashboard: null,
    settings: { ...DEFAULT_SETTINGS },
    vaultDamaged: false,
    authNotice: null,
    pending: 0,
  };
}

// The text shown for a failure: the core's text, or the user's sentence for it.
export function errorText(e: unknown): string {
  return userErrorText(e);
}

export const appStore = createStore<AppState>()((set, get) => {
  // Relation pages asked for and not answered, of the current reading; a new
  // reading (after a change) drops the answers of the one before.
  let relationReading = 0;
  const relationPagesAsked = new Set<number>();
  async function readRelationPage(page: number, reading: number): Promise<void> {
    if (relationPagesAsked.has(page)) return;
    relationPagesAsked.add(page);
    try {
      const reply = await commandClient.call('get_relation_page', { page });
      if (reading !== relationReading) return;
      const pages = new Map(page === 0 ? [] : get().relationPages);
      pages.set(page, reply.relations);
      set({ relationTotal: reply.total, relationPages: pages, relationPageSize: reply.page_size });
    } finally {
      if (reading === relationReading) relationPagesAsked.delete(page);
    }
  }

  // Runs `step`; on failure records the text and reports false.
  async function capture(step: () => Promise<void>): Promise<boolean> {
    try {
      await step();
      return true;
    } catch (e) {
      const { kind } = failureOf(e);
      // The locked reply has already taken the view to the unlock screen.
      if (kind === 'app_locked' && get().view === 'unlock') return false;
      set({ error: errorText(e), errorKind: kind });
      return false;
    }
  }

  // A change whose list is reloaded only when the change itself succeeded.
  async function changeThenReload(change: () => Promise<unknown>, reload: () => Promise<void>): Promise<boolean> {
    if (!(await capture(async () => void (await change())))) return false;
    await reload();
    return true;
  }

  return {
    ...initialAppData(),

    init: async () => {
      try {
        const hasPassword = await commandClient.checkHasMasterPassword();
        const unlocked = hasPassword ? await commandClient.isUnlocked() : false;
        set({
          view: hasPassword ? (unlocked ? 'main' : 'unlock') : 'setup',
          loading: false,
        });
      } catch (e) {
        set({ error: errorText(e), loading: false });
      }
    },

    setPage: (page) => {
      newShowing();
      set({ page });
      const s = get();
      switch (page) {
        case 'dashboard':
          void s.loadDashboard();
          void s.loadContacts();
          break;
        case 'contacts':
          void s.loadContacts();
          break;
        case 'relations':
          void s.loadRelations();
          void s.loadContacts();
          break;
        case 'interactions':
          void s.loadInteractions();
          void s.loadContacts();
          break;
        case 'settings':
          void s.loadSettings();
          break;
      }
    },

    clearError: () => set({ error: null, errorKind: null }),
    takeError: () => {
      const { error, errorKind } = get();
      set({ error: null, errorKind: null });
      return error === null ? null : { message: error, kind: errorKind ?? 'unknown' };
    },

    setupPassword: async (password) => {
      await capture(async () => {
        await commandClient.setupMasterPassword(password);
        newShowing();
        set({ view: 'main', error: null, authNotice: null });
        void get().loadDashboard();
      });
    },

    unlock: async (password) => {
      try {
        await commandClient.unlock(password);
      } catch (e) {
        set({ error: errorText(e), vaultDamaged: failureOf(e).kind === 'vault_damaged' });
        return;
      }
      // A failed attempt before this one is no news on the main view.
      newShowing();
      set({ view: 'main', error: null, vaultDamaged: false, authNotice: null });
      void get().loadDashboard();
      // Values other tools wrote that are not text show with U+FFFD in the
      // lists; the core says so once, and the banner carries it.
      void capture(async () => {
        const notice = await commandClient.call('take_read_notice');
        if (notice !== null) set({ error: notice });
      });
    },

    lock: async (notice) => {
      await commandClient.lock();
      set({ view: 'unlock', authNotice: notice ?? null });
    },

    loadContacts: async (options) => {
      await capture(async () =>
        set({
          contacts: await askOnce('get_contacts', commandClient.getContacts, options?.asShown),
          contactsLoaded: true,
        }),
      );
    },
    // One change updates the lists from what the core reports, never by
    // reading the whole list again: at 100,000 contacts that is the
    // difference between a frame and half a second.
    createContact: async (req) => {
      let created: Contact | null = null;
      await capture(async () => {
        created = await commandClient.createContact(req);
      });
      if (created) set({ contacts: withContact(get().contacts, created) });
      return created;
    },
    updateContact: async (req) =>
      capture(async () => {
        await commandClient.updateContact(req);
        const fresh = await commandClient.call('get_contact', { id: req.id });
        set({ contacts: withContact(get().contacts, fresh) });
      }),
    deleteContact: async (id) =>
      capture(async () => {
        await commandClient.deleteContact(id);
        // Its relations and interactions went with it in the store. Where
        // its relations stood in the paged list is not known: the list
        // shown is read again from its first page.
        const { contacts, interactions, relationTotal } = get();
        set({
          contacts: contacts.filter((c) => c.id !== id),
          interactions: interactions.filter((i) => i.contact_id !== id),
        });
        if (relationTotal !== null) void get().loadRelations();
      }),

    loadRelations: async () => {
      relationReading++;
      relationPagesAsked.clear();
      const reading = relationReading;
      await capture(() => readRelationPage(0, reading));
    },
    loadRelationPage: async (page) => {
      if (get().relationPages.has(page)) return;
      const reading = relationReading;
      await capture(() => readRelationPage(page, reading));
    },
    // A change updates the pages read so far from what the core reports.
    // The newest relation comes first, as the core lists them, so a new one
    // opens page 0 and moves every later row down one: the later pages are
    // read again as they come into view. An edit keeps the creation time, so
    // its place. A deletion moves the rows after it up one.
    createRelation: (req) =>
      capture(async () => {
        const created = await commandClient.createRelation(req);
        const { relationPages, relationPageSize, relationTotal } = get();
        if (relationTotal === null) return;
        relationReading++;
        relationPagesAsked.clear();
        const first = relationPages.get(0) ?? [];
        set({
          relationTotal: relationTotal + 1,
          relationPages: new Map([[0, [created, ...first].slice(0, relationPageSize || first.length + 1)]]),
        });
      }),
    updateRelation: (req) =>
      capture(async () => {
        await commandClient.updateRelation(req);
        const pages = new Map<number, readonly Relation[]>();
        for (const [n, rows] of get().relationPages) pages.set(n, rows.map((r) => (r.id === req.id ? { ...r, ...req } : r)));
        set({ relationPages: pages });
      }),
    deleteRelation: (id) =>
      capture(async () => {
        await commandClient.deleteRelation(id);
        const { relationPages, relationTotal } = get();
        if (relationTotal === null) return;
        let at: number | null = null;
        for (const [n, rows] of relationPages) if (rows.some((r) => r.id === id) && (at === null || n < at)) at = n;
        // Not among the pages read: which rows moved is not known.
        if (at === null) return void (await get().loadRelations());
        relationReading++;
        relationPagesAsked.clear();
        // The pages before it stay; from its own on, rows moved up one and are read again.
        const pages = new Map<number, readonly Relation[]>();
        for (const [n, rows] of relationPages) if (n < at) pages.set(n, rows);
        set({ relationTotal: relationTotal - 1, relationPages: pages });
        await readRelationPage(at, relationReading);
      }),

    // The core answers for one contact (all of its records) or the latest of all.
    loadInteractions: async (contactId) => {
      const filter = contactId ?? null;
      if (get().interactionFilter !== filter) set({ interactionFilter: filter, interactionsLoaded: false });
      await capture(async () => {
        const interactions = await commandClient.getInteractions(filter);
        // A reply for a filter changed meanwhile is dropped.
        if (get().interactionFilter === filter) set({ interactions, interactionsLoaded: true });
      });
    },
    createInteraction: (req) =>
      changeThenReload(
        () => commandClient.createInteraction(req),
        () => get().loadInteractions(get().interactionFilter),
      ),
    updateInteraction: (req) =>
      changeThenReload(
        () => commandClient.updateInteraction(req),
        () => get().loadInteractions(get().interactionFilter),
      ),
    deleteInteraction: (id) =>
      changeThenReload(
        () => commandClient.deleteInteraction(id),
        () => get().loadInteractions(get().interactionFilter),
      ),

    loadDashboard: async (options) => {
      await capture(async () =>
        set({ dashboard: await askOnce('get_dashboard', commandClient.getDashboard, options?.asShown) }),
      );
    },

    loadSettings: async () => {
      await capture(async () => set({ settings: await commandClient.getSettings() }));
    },
    saveSettings: async (settings) => {
      // The sent object becomes the state as is: no re-read from the core.
      return capture(async () => {
        await commandClient.saveSettings(settings);
        set({ settings });
      });
    },

    exportData: () => commandClient.exportData(),

    wipeAllData: async () => {
      await capture(async () => {
        await commandClient.wipeAllData();
        set({ view: 'setup', authNotice: WIPED_NOTICE });
      });
    },

    changeMasterPassword: async (current, next) => {
      await commandClient.changeMasterPassword(current, next);
    },

    startOver: async () => {
      await capture(async () => {
        await commandClient.startOver();
        set({ ...initialAppData(), loading: false, view: 'setup', authNotice: STARTED_OVER_NOTICE });
      });
    },
  };
});

onInFlightChange((pending) => appStore.setState({ pending }));
// The core locked itself (another copy changed the vault, a restore ran):
// straight to the unlock screen rather than a refusal on every action.
onLockedReply(() => {
  if (appStore.getState().view === 'main') appStore.setState({ view: 'unlock', error: null, errorKind: null });
});
onHostFailure((text) => appStore.setState({ error: errorText(text) }));

// The store's list order: by name, compared as the store compares text
// (byte-wise UTF-8, which is code point order).
function compareNames(a: string, b: string): number {
  const x = [...a];
  const y = [...b];
  for (let i = 0; i < Math.min(x.length, y.length); i++) {
    const d = (x[i].codePointAt(0) ?? 0) - (y[i].codePointAt(0) ?? 0);
    if (d !== 0) return d;
  }
  return x.length - y.length;
}

// `contacts` with `contact` put in at its place by name: where it was when
// its name is unchanged (the store keeps equal names in the order they were
// made), else after the names equal to its own.
export function withContact(contacts: readonly Contact[], contact: Contact): Contact[] {
  const at = contacts.findIndex((c) => c.id === contact.id);
  if (at >= 0 && contacts[at].name === contact.name) {
    const same = contacts.slice();
    same[at] = contact;
    return same;
  }
  const rest = at >= 0 ? contacts.filter((c) => c.id !== contact.id) : contacts.slice();
  let low = 0;
  let high = rest.length;
  while (low < high) {
    const mid = (low + high) >> 1;
    if (compareNames(rest[mid].name, contact.name) <= 0) low = mid + 1;
    else high = mid;
  }
  rest.splice(low, 0, contact);
  return rest;
}

// Test helper: back to the state of a freshly opened document.
export function resetAppStore(): void {
  newShowing();
  appStore.setState(initialAppData());
}

// The delete question's second line for a contact: what goes with it. Counted
// by the core at the moment of asking; nothing when the count cannot be had.
export async function contactDeleteDetails(contact: Pick<Contact, 'id' | 'name'>): Promise<string> {
  try {
    // This person's own relations: the whole list can be 200,000 long.
    const [linked, interactions] = await Promise.all([
      commandClient.call('get_contact_relations', { contactId: contact.id }),
      commandClient.getInteractions(contact.id),
    ]);
    return `${contact.name} 的 ${linked.length} 条关系和 ${interactions.length} 条互动记录也会一并删除`;
  } catch {
    return '';
  }
}

// A stand-in for the host's injected `invoke`: records every call and answers
// from per-command handlers. A handler that throws makes the call reject with
// the thrown value (`fail` throws as the core's invoke rejects).

import { commandError, type InvokeArgs } from '../api/bridge';

export interface Call {
  name: string;
  args: InvokeArgs;
}

export type Handler = (args: InvokeArgs) => unknown;

export interface FakeCore {
  calls: Call[];
  handlers: Record<string, Handler>;
  names: () => string[];
  uninstall: () => void;
}

// A contact as the core gives it, the fields not named empty.
function contactOf(fields: Record<string, unknown>): Record<string, unknown> {
  const empty = { name: '', phone: '', email: '', company: '', position: '', tags: '', notes: '' };
  return { ...empty, avatar_color: '#007aff', created_at: '', updated_at: '', ...fields };
}

// Answers of a freshly set-up, unlocked core with nothing stored.
export function defaultHandlers(): Record<string, Handler> {
  return {
    check_has_master_password: () => true,
    is_unlocked: () => true,
    setup_master_password: () => null,
    unlock: () => null,
    lock: () => null,
    get_contacts: () => [],
    get_relations: () => [],
    get_relation_page: () => ({ total: 0, page: 0, page_size: 200, relations: [] }),
    get_interactions: () => [],
    get_dashboard: () => ({
      contact_count: 0,
      relation_count: 0,
      interaction_count: 0,
      recent_interactions: [],
      tag_stats: [],
    }),
    get_settings: () => ({ auto_lock_minutes: 5, default_relation_type: '朋友' }),
    save_settings: () => null,
    create_contact: (args) => contactOf({ id: 'new', ...(args.req as object) }),
    get_contact: (args) => contactOf({ id: String(args.id) }),
    update_contact: () => null,
    delete_contact: () => null,
    create_relation: (args) => ({ id: 'new', relation_type: '朋友', label: '', notes: '', created_at: '', ...(args.req as object) }),
    delete_relation: () => null,
    create_interaction: () => ({}),
    delete_interaction: () => null,
    export_data: () => '{}',
    wipe_all_data: () => null,
    get_graph: () => ({ nodes: [], edges: [], isolated: 0 }),
    get_graph_positions: () => ({ fingerprint: '0:0:0', positions: [] }),
    save_graph_positions: () => true,
    get_activity: () => ({ months: [], days: [], top_tags: [] }),
    get_reminders: () => ({ keep_in_touch: [], upcoming: [] }),
    get_tag_cadences: () => [],
    set_tag_cadence: () => null,
    get_contact_cadence: () => ({ days: null, tag_days: null, due_date: null }),
    set_contact_cadence: () => null,
    get_contact_dates: () => [],
    save_contact_date: () => ({}),
    delete_contact_date: () => null,
    get_contact_relations: () => [],
    get_contact_timeline: () => ({ total: 0, page: 0, page_size: 100, interactions: [] }),
    search_all: () => ({ contacts: [], interactions: [] }),
    save_pinyin: () => null,
    get_pinyin: () => [],
    get_preferences: () => ({}),
    set_preference: () => null,
    update_relation: () => null,
    update_interaction: () => null,
    change_master_password: () => null,
    start_over: () => null,
    import_records: () => ({ contacts: 0, relations: 0, interactions: 0, skipped: 0 }),
    take_read_notice: () => null,
  };
}

// `inOrder`: answers one at a time in the order asked, each in a task of its
// own, as the core's one worker does; otherwise each call answers at once.
export function installFakeCore(overrides: Record<string, Handler> = {}, { inOrder = false } = {}): FakeCore {
  const core: FakeCore = {
    calls: [],
    handlers: { ...defaultHandlers(), ...overrides },
    names: () => core.calls.map((c) => c.name),
    uninstall: () => {
      delete window.__KINLOOM__;
    },
  };
  const answer = async (name: string, args: InvokeArgs) => {
    const handler = core.handlers[name];
    if (!handler) throw `Command ${name} not found`;
    return handler(args);
  };
  let queue: Promise<unknown> = Promise.resolve();
  window.__KINLOOM__ = {
    invoke: (name, args) => {
      core.calls.push({ name, args });
      if (!inOrder) return answer(name, args);
      const reply = queue.then(() => new Promise((r) => setTimeout(r, 0))).then(() => answer(name, args));
      queue = reply.catch(() => undefined);
      return reply;
    },
  };
  return core;
}

// A handler failing as the core does: its text, and its kind (a store
// error unless named).
export function fail(text: string, kind = 'database'): Handler {
  return () => {
    throw commandError(text, kind);
  };
}

// A reply the test releases by hand, to look at the state in between.
export function deferred<T = unknown>() {
  let resolve!: (v: T) => void;
  let reject!: (e: unknown) => void;
  const promise = new Promise<T>((res, rej) => {
    resolve = res;
    reject = rej;
  });
  return { promise, resolve, reject };
}

// Lets every already-settled promise chain run to its end.
export async function flush(): Promise<void> {
  for (let i = 0; i < 10; i++) await new Promise((r) => setTimeout(r, 0));
}

import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import type { AppSettings } from '../api/types';
import {
  deferred,
  fail,
  flush,
  installFakeCore,
  type FakeCore,
} from '../test/fakeInvoke';
import { appStore, initialAppData, resetAppStore, type AppState } from './appStore';
import { contact } from '../test/records';

let core: FakeCore;
beforeEach(() => {
  resetAppStore();
  core = installFakeCore();
});
afterEach(() => core.uninstall());

const state = () => appStore.getState();

describe('initial state', () => {
  it('starts loading on the setup view and the dashboard page with default settings', () => {
    expect(initialAppData()).toEqual({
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
      settings: { auto_lock_minutes: 5, default_relation_type: '朋友' },
      vaultDamaged: false,
      authNotice: null,
      pending: 0,
    });
  });
});

describe('init', () => {
  it.each([
    [false, false, 'setup', ['check_has_master_password']],
    [true, false, 'unlock', ['check_has_master_password', 'is_unlocked']],
    [true, true, 'main', ['check_has_master_password', 'is_unlocked']],
  ])('password %s, unlocked %s opens %s', async (has, unlocked, view, sent) => {
    core.handlers.check_has_master_password = () => has;
    core.handlers.is_unlocked = () => unlocked;
    await state().init();
    expect(state()).toMatchObject({ view, loading: false, error: null });
    expect(core.names()).toEqual(sent);
  });

  it.each(['check_has_master_password', 'is_unlocked'])(
    'a failing %s shows its text and stays on setup',
    async (name) => {
      core.handlers[name] = fail('数据库错误: disk I/O error');
      await state().init();
      expect(state()).toMatchObject({
        view: 'setup',
        loading: false,
        error: '数据库错误: disk I/O error',
      });
    },
  );
});

describe('setPage', () => {
  it.each([
    ['dashboard', ['get_dashboard', 'get_contacts']],
    ['contacts', ['get_contacts']],
    ['relations', ['get_relation_page', 'get_contacts']],
    ['interactions', ['get_interactions', 'get_contacts']],
    ['settings', ['get_settings']],
    ['nowhere', []],
  ])('%s starts exactly its loads', async (page, sent) => {
    state().setPage(page);
    expect(state().page).toBe(page);
    await flush();
    expect(core.names().sort()).toEqual([...sent].sort());
  });

  it('loads interactions without a contact', async () => {
    state().setPage('interactions');
    await flush();
    expect(core.calls.find((c) => c.name === 'get_interactions')?.args).toEqual({});
  });

  it('sets the page at once, without waiting for the loads', () => {
    const gate = deferred();
    core.handlers.get_contacts = () => gate.promise;
    state().setPage('contacts');
    expect(state().page).toBe('contacts');
    gate.resolve([]);
  });
});

describe('setupPassword and unlock', () => {
  it.each([
    ['setupPassword', 'setup_master_password', 'setup'],
    ['unlock', 'unlock', 'unlock'],
  ] as const)('%s opens the main view and starts a dashboard load', async (action, name, from) => {
    appStore.setState({ view: from });
    await state()[action](' secret ');
    expect(state().view).toBe('main');
    expect(core.calls[0]).toEqual({ name, args: { password: ' secret ' } });
    await flush();
    expect(core.names()).toEqual(
      name === 'unlock' ? [name, 'get_dashboard', 'take_read_notice'] : [name, 'get_dashboard'],
    );
    expect(state().dashboard).not.toBeNull();
  });

  it.each([
    ['setupPassword', 'setup_master_password', 'setup'],
    ['unlock', 'unlock', 'unlock'],
  ] as const)('a failed %s keeps the view and shows the text', async (action, name, from) => {
    appStore.setState({ view: from });
    core.handlers[name] = fail('主密码错误', 'master_password_wrong');
    await expect(state()[action]('x')).resolves.toBeUndefined();
    await flush();
    expect(state()).toMatchObject({ view: from, error: '主密码错误' });
    expect(core.names()).toEqual([name]);
  });

  it('a damaged master-password record is flagged for the way out; a later unlock clears the flag', async () => {
    appStore.setState({ view: 'unlock' });
    core.handlers.unlock = fail('主密码记录已损坏', 'vault_damaged');
    await state().unlock('any');
    expect(state()).toMatchObject({ view: 'unlock', error: '主密码记录已损坏', vaultDamaged: true });
    core.handlers.unlock = fail('主密码错误', 'master_password_wrong');
    await state().unlock('any');
    expect(state()).toMatchObject({ error: '主密码错误', vaultDamaged: false });
  });

  it('after an unlock, the notice of unreadable values goes to the banner', async () => {
    appStore.setState({ view: 'unlock' });
    core.handlers.take_read_notice = () => '有 2 条记录含有无法读取的字符，已用 \uFFFD 代替';
    await state().unlock('right');
    await flush();
    expect(state().error).toBe('有 2 条记录含有无法读取的字符，已用 � 代替');
  });

  it('a store held by another copy reads as a sentence, not SQLite\'s text', async () => {
    core.handlers.create_contact = fail('数据库错误: database is locked', 'busy');
    await state().createContact({ name: '甲' });
    expect(state().error).toBe('数据正被另一个 Kinloom 使用，请稍后再试');
  });

  it('a failure the host reports (a file it could not save) goes to the banner', () => {
    window.dispatchEvent(new CustomEvent('kinloom:failure', { detail: '无法保存到下载文件夹: /x: Not a directory' }));
    expect(state().error).toBe('无法保存到下载文件夹: /x: Not a directory');
  });

  it('counts the commands waiting for their answer', async () => {
    const gate = deferred();
    core.handlers.wipe_all_data = () => gate.promise;
    const done = state().wipeAllData();
    await flush();
    expect(state().pending).toBe(1);
    gate.resolve(null);
    await done;
    await flush();
    expect(state().pending).toBe(0);
  });

  it('a successful unlock clears the text of the failed one before it', async () => {
    appStore.setState({ view: 'unlock' });
    core.handlers.unlock = fail('主密码错误', 'master_password_wrong');
    await state().unlock('wrong');
    expect(state().error).toBe('主密码错误');
    core.handlers.unlock = () => null;
    await state().unlock('right');
    expect(state()).toMatchObject({ view: 'main', error: null });
  });
});

describe('lock', () => {
  it('switches to unlock only when the command completes, keeping the page', async () => {
    appStore.setState({ view: 'main', page: 'contacts' });
    const gate = deferred();
    core.handlers.lock = () => gate.promise;
    const done = state().lock();
    await flush();
    expect(state().view).toBe('main');
    gate.resolve(null);
    await done;
    expect(state()).toMatchObject({ view: 'unlock', page: 'contacts' });
  });

  it('captures nothing: a failure reaches the caller', async () => {
    appStore.setState({ view: 'main' });
    core.handlers.lock = fail('Command lock not found', 'unknown_command');
    await expect(state().lock()).rejects.toMatchObject({ message: 'Command lock not found' });
    expect(state()).toMatchObject({ view: 'main', error: null });
  });
});

type ChangeCase = [
  action: keyof AppState,
  arg: unknown,
  change: string,
  reload: string,
  field: 'contacts' | 'interactions',
];

const changes: ChangeCase[] = [
  ['createInteraction', { contact_id: 'a' }, 'create_interaction', 'get_interactions', 'interactions'],
  ['updateInteraction', { id: 'i1', contact_id: 'a', interaction_type: '', content: '', date: '' }, 'update_interaction', 'get_interactions', 'interactions'],
  ['deleteInteraction', 'i1', 'delete_interaction', 'get_interactions', 'interactions'],
];

function run(action: keyof AppState, arg: unknown): Promise<unknown> {
  return (state()[action] as (a: unknown) => Promise<unknown>)(arg);
}

describe('changes and their reloads', () => {
  it.each(changes)('%s waits for its reload before resolving', async (action, arg, change, reload, field) => {
    const fresh = [{ id: 'new' }];
    core.handlers[reload] = () => fresh;
    await run(action, arg);
    expect(core.names()).toEqual([change, reload]);
    expect(state()[field]).toBe(fresh);
    expect(state().error).toBeNull();
  });

  it.each(changes)('a failed %s shows its text and reloads nothing', async (action, arg, change, _reload, field) => {
    const old = [{ id: 'old' }];
    appStore.setState({ [field]: old });
    core.handlers[change] = fail('应用已锁定', 'app_locked');
    await expect(run(action, arg)).resolves.toBe(false);
    expect(core.names()).toEqual([change]);
    expect(state()[field]).toBe(old);
    expect(state().error).toBe('应用已锁定');
  });

  it.each(changes)('%s then a failed reload keeps the old list and shows the reload text', async (action, arg, change, reload, field) => {
    const old = [{ id: 'old' }];
    appStore.setState({ [field]: old });
    core.handlers[reload] = fail('数据库错误: disk I/O error');
    await run(action, arg);
    expect(core.names()).toEqual([change, reload]);
    expect(state()[field]).toBe(old);
    expect(state().error).toBe('数据库错误: disk I/O error');
  });

  it('reloads interactions without a contact after creating one', async () => {
    await state().createInteraction({ contact_id: 'c9' });
    expect(core.calls[1]).toEqual({ name: 'get_interactions', args: {} });
  });

  it('sends the request object unchanged', async () => {
    const req = { id: 'c1', name: ' 甲 ', tags: 'a, ,b', avatar_color: '#007aff' };
    await state().updateContact(req);
    expect(core.calls[0].args).toEqual({ req });
  });
});

const relationPage = (page: number, ids: string[], total = 450) => ({
  total,
  page,
  page_size: 200,
  relations: ids.map((id) => ({ id })),
});

describe('the relations list, a page at a time', () => {
  it('reads the first page and the count, then each page once however often it is asked for', async () => {
    core.handlers.get_relation_page = (args) => relationPage((args as { page: number }).page, ['r']);
    await state().loadRelations();
    expect(core.calls).toEqual([{ name: 'get_relation_page', args: { page: 0 } }]);
    expect(state()).toMatchObject({ relationTotal: 450, relationPageSize: 200 });
    await Promise.all([state().loadRelationPage(2), state().loadRelationPage(2), state().loadRelationPage(0)]);
    expect(core.calls.map((c) => c.args)).toEqual([{ page: 0 }, { page: 2 }]);
    expect([...state().relationPages.keys()]).toEqual([0, 2]);
  });

  const rel = (id: string, label = '') => ({ id, from_contact_id: 'a', to_contact_id: 'b', relation_type: '朋友', label, notes: '' });
  const shown = () => [...state().relationPages].map(([n, rows]) => [n, rows.map((r) => r.id + (r.label ? `:${r.label}` : ''))]);

  it('a new relation opens page 0 from the reply alone; the later pages are read again when shown', async () => {
    appStore.setState({ relationTotal: 3, relationPageSize: 2, relationPages: new Map([[0, [rel('r3'), rel('r2')]], [1, [rel('r1')]]]) });
    core.handlers.create_relation = () => rel('r4');
    expect(await state().createRelation({ from_contact_id: 'a', to_contact_id: 'b' })).toBe(true);
    expect(core.names()).toEqual(['create_relation']);
    expect(state().relationTotal).toBe(4);
    expect(shown()).toEqual([[0, ['r4', 'r3']]]);
  });

  it('an edit keeps its place in every page read', async () => {
    appStore.setState({ relationTotal: 3, relationPageSize: 2, relationPages: new Map([[0, [rel('r3'), rel('r2')]], [1, [rel('r1')]]]) });
    const { ...edit } = rel('r1', '新的');
    expect(await state().updateRelation(edit)).toBe(true);
    expect(core.names()).toEqual(['update_relation']);
    expect(shown()).toEqual([[0, ['r3', 'r2']], [1, ['r1:新的']]]);
  });

  it('a deletion keeps the pages before it and reads its own page again', async () => {
    appStore.setState({
      relationTotal: 5,
      relationPageSize: 2,
      relationPages: new Map([[0, [rel('r5'), rel('r4')]], [1, [rel('r3'), rel('r2')]], [2, [rel('r1')]]]),
    });
    core.handlers.get_relation_page = () => ({ total: 4, page: 1, page_size: 2, relations: [rel('r2'), rel('r1')] });
    expect(await state().deleteRelation('r3')).toBe(true);
    expect(core.calls).toEqual([
      { name: 'delete_relation', args: { id: 'r3' } },
      { name: 'get_relation_page', args: { page: 1 } },
    ]);
    expect(state().relationTotal).toBe(4);
    expect(shown()).toEqual([[0, ['r5', 'r4']], [1, ['r2', 'r1']]]);
  });

  it('a failed change leaves the pages as they were', async () => {
    const pages = new Map([[0, [rel('r1')]]]);
    appStore.setState({ relationTotal: 1, relationPageSize: 2, relationPages: pages });
    core.handlers.delete_relation = fail('应用已锁定', 'app_locked');
    expect(await state().deleteRelation('r1')).toBe(false);
    expect(state().relationPages).toBe(pages);
  });

  it('drops a page answered for the list as it was before a change', async () => {
    const late = deferred();
    core.handlers.get_relation_page = (args) =>
      (args as { page: number }).page === 1 ? late.promise : relationPage(0, ['fresh']);
    const old = state().loadRelationPage(1);
    await state().loadRelations();
    late.resolve(relationPage(1, ['stale']));
    await old;
    expect([...state().relationPages.keys()]).toEqual([0]);
  });

  it('keeps what it had and shows the text when a page fails', async () => {
    core.handlers.get_relation_page = fail('应用已锁定');
    await state().loadRelations();
    expect(state()).toMatchObject({ relationTotal: null, error: '应用已锁定' });
  });
});

describe('contact changes', () => {
  const named = (id: string, name: string) => contact(id, name);
  const names = () => state().contacts.map((c) => c.name);

  it('a new contact takes its place by name from the reply alone', async () => {
    appStore.setState({ contacts: [named('a', 'Bob'), named('b', 'alice'), named('c', '张三')] });
    core.handlers.create_contact = () => named('n', 'Zed');
    expect(await state().createContact({ name: 'Zed' })).toEqual(named('n', 'Zed'));
    expect(core.names()).toEqual(['create_contact']);
    expect(names()).toEqual(['Bob', 'Zed', 'alice', '张三']);
  });

  it('an edit that keeps the name keeps the place among equal names', async () => {
    appStore.setState({ contacts: [named('a', 'A'), named('b', 'A'), named('c', 'A')] });
    core.handlers.get_contact = () => ({ ...named('a', 'A'), company: '新' });
    await state().updateContact({ id: 'a', name: 'A' });
    expect(state().contacts.map((c) => [c.id, c.company])).toEqual([['a', '新'], ['b', ''], ['c', '']]);
  });

  it('an edited contact is read again alone and moves to its new place', async () => {
    appStore.setState({ contacts: [named('a', 'A'), named('b', 'B'), named('c', 'C')] });
    core.handlers.get_contact = () => named('a', 'D');
    expect(await state().updateContact({ id: 'a', name: 'D' })).toBe(true);
    expect(core.names()).toEqual(['update_contact', 'get_contact']);
    expect(names()).toEqual(['B', 'C', 'D']);
  });

  it('a deleted contact leaves the lists with its interactions; the relations shown are read again', async () => {
    appStore.setState({
      contacts: [named('a', 'A'), named('b', 'B')],
      relationTotal: 1,
      relationPages: new Map([[0, [{ id: 'r1', from_contact_id: 'b', to_contact_id: 'a', relation_type: '', label: '', notes: '' }]]]),
      interactions: [{ id: 'i1', contact_id: 'a', interaction_type: '', content: '', date: '' }],
    });
    expect(await state().deleteContact('a')).toBe(true);
    await flush();
    expect(core.names()).toEqual(['delete_contact', 'get_relation_page']);
    expect(names()).toEqual(['B']);
    expect(state().relationTotal).toBe(0);
    expect(state().interactions).toEqual([]);
  });

  it('a failed change leaves the list as it was and shows the text', async () => {
    const before = [named('a', 'A')];
    appStore.setState({ contacts: before });
    core.handlers.create_contact = fail('数据库错误: disk I/O error');
    expect(await state().createContact({ name: 'B' })).toBeNull();
    core.handlers.get_contact = fail('未找到记录: a', 'not_found');
    expect(await state().updateContact({ id: 'a', name: 'B' })).toBe(false);
    expect(state().contacts).toBe(before);
    expect(state().errorKind).toBe('not_found');
  });
});

describe('loads', () => {
  it('loadInteractions passes a given contact', async () => {
    await state().loadInteractions('c1');
    expect(core.calls).toEqual([{ name: 'get_interactions', args: { contactId: 'c1' } }]);
  });

  it.each([
    ['loadContacts', 'get_contacts', 'contacts'],
    ['loadInteractions', 'get_interactions', 'interactions'],
    ['loadDashboard', 'get_dashboard', 'dashboard'],
    ['loadSettings', 'get_settings', 'settings'],
  ] as const)('%s replaces its field, or keeps it and shows the text on failure', async (action, name, field) => {
    const before = state()[field];
    core.handlers[name] = fail('应用已锁定', 'app_locked');
    await state()[action]();
    expect(state()[field]).toBe(before);
    expect(state().error).toBe('应用已锁定');

    const reply = field === 'dashboard' || field === 'settings' ? { marker: 1 } : [{ marker: 1 }];
    core.handlers[name] = () => reply;
    await state()[action]();
    expect(state()[field]).toBe(reply);
  });

  it('keeps each result in its own field when loads overlap', async () => {
    const contacts = deferred();
    core.handlers.get_contacts = () => contacts.promise;
    core.handlers.get_interactions = () => [{ id: 'i' }];
    const a = state().loadContacts();
    const b = state().loadInteractions();
    await b;
    expect(state().interactions).toEqual([{ id: 'i' }]);
    contacts.resolve([contact('c', '乙')]);
    await a;
    expect(state().contacts.map((c) => c.name)).toEqual(['乙']);
  });
});

describe('settings', () => {
  it('saveSettings keeps the very object sent and does not read back', async () => {
    const sent: AppSettings = { auto_lock_minutes: -3, default_relation_type: '' };
    await state().saveSettings(sent);
    expect(state().settings).toBe(sent);
    expect(core.names()).toEqual(['save_settings']);
  });

  it('a refused save keeps the old settings and shows the text', async () => {
    const before = state().settings;
    core.handlers.save_settings = fail('数据库错误: constraint failed');
    await state().saveSettings({ auto_lock_minutes: 1, default_relation_type: 'x' });
    expect(state().settings).toBe(before);
    expect(state().error).toBe('数据库错误: constraint failed');
  });
});

describe('exportData', () => {
  it('hands back the export text untouched', async () => {
    core.handlers.export_data = () => '{\n  "contacts": []\n}';
    await expect(state().exportData()).resolves.toBe('{\n  "contacts": []\n}');
  });

  it('captures nothing: the failure reaches the caller and error stays empty', async () => {
    core.handlers.export_data = fail('应用已锁定', 'app_locked');
    await expect(state().exportData()).rejects.toMatchObject({ message: '应用已锁定', kind: 'app_locked' });
    expect(state().error).toBeNull();
  });
});

describe('wipeAllData', () => {
  it('returns to setup on success, keeping the page', async () => {
    appStore.setState({ view: 'main', page: 'settings' });
    await state().wipeAllData();
    expect(state()).toMatchObject({ view: 'setup', page: 'settings' });
  });

  it('stays in the main view and shows the text on failure', async () => {
    appStore.setState({ view: 'main' });
    core.handlers.wipe_all_data = fail('数据库错误: disk full');
    await state().wipeAllData();
    expect(state()).toMatchObject({ view: 'main', error: '数据库错误: disk full' });
  });
});

describe('error text', () => {
  it('is replaced by a newer failure, survives successes and is cleared only by clearError', async () => {
    core.handlers.get_contacts = fail('第一');
    await state().loadContacts();
    core.handlers.get_relation_page = fail('第二');
    await state().loadRelations();
    expect(state().error).toBe('第二');
    await state().loadDashboard();
    expect(state().error).toBe('第二');
    state().clearError();
    expect(state().error).toBeNull();
  });

  it('turns a non-text error value into text', async () => {
    core.handlers.get_contacts = () => {
      throw 42;
    };
    await state().loadContacts();
    expect(state().error).toBe('42');
  });
});

describe('lock and unlock round trip', () => {
  it('reopens on the same page and loads the dashboard once', async () => {
    appStore.setState({ view: 'main', page: 'contacts', loading: false });
    await state().lock();
    core.calls.length = 0;
    await state().unlock('pw');
    await flush();
    expect(state()).toMatchObject({ view: 'main', page: 'contacts' });
    expect(core.names().filter((n) => n === 'get_dashboard')).toHaveLength(1);
  });
});

describe('interactions of one contact', () => {
  it('asks the core for the contact, and reloads the same filter after a change', async () => {
    await state().loadInteractions('c7');
    await state().createInteraction({ contact_id: 'c7' });
    expect(core.calls.filter((c) => c.name === 'get_interactions').map((c) => c.args)).toEqual([
      { contactId: 'c7' },
      { contactId: 'c7' },
    ]);
  });

  it('drops a reply for a filter changed meanwhile', async () => {
    const gate = deferred<unknown>();
    core.handlers.get_interactions = (args) => ((args as { contactId?: string }).contactId === 'old' ? gate.promise : [{ id: 'new' }]);
    const first = state().loadInteractions('old');
    await state().loadInteractions('new');
    gate.resolve([{ id: 'stale' }]);
    await first;
    expect(state().interactions).toEqual([{ id: 'new' }]);
  });
});

describe('takeError', () => {
  it('hands the recorded failure over with its kind and clears the banner', async () => {
    core.handlers.create_contact = fail('未找到记录: x', 'not_found');
    await state().createContact({ name: '甲' });
    expect(state().takeError()).toEqual({ message: '未找到记录: x', kind: 'not_found' });
    expect(state().error).toBeNull();
    expect(state().takeError()).toBeNull();
  });

  it('a reply that says the vault is locked takes the main view to the unlock screen at once', async () => {
    appStore.setState({ view: 'main' });
    core.handlers.get_contacts = fail('应用已锁定', 'app_locked');
    await state().loadContacts();
    expect(state()).toMatchObject({ view: 'unlock', error: null });
  });
});

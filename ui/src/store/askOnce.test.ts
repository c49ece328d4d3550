// Asks shared between the parts that need the same list, and the asks that
// must still reach the core: after a change, on a new showing, after a failure.
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { fail, flush, installFakeCore, type FakeCore } from '../test/fakeInvoke';
import { appStore, resetAppStore, type AppState } from './appStore';

let core: FakeCore;
beforeEach(() => {
  resetAppStore();
  // One answer at a time, in order, as the core gives them.
  core = installFakeCore({}, { inOrder: true });
});
afterEach(() => core.uninstall());

const CASES: [string, (s: AppState) => Promise<unknown>, string[]][] = [
  [
    'two loads on their way share one request',
    (s) => Promise.all([s.loadContacts(), s.loadContacts({ asShown: true })]),
    ['get_contacts'],
  ],
  [
    'a load after a change sent asks again',
    (s) => Promise.all([s.loadContacts(), s.deleteContact('c1'), s.loadContacts()]),
    // The reload after the delete takes the request sent after it.
    ['get_contacts', 'delete_contact', 'get_contacts'],
  ],
  [
    'a plain load asks again once the answer has arrived',
    async (s) => {
      await s.loadContacts();
      await s.loadContacts();
    },
    ['get_contacts', 'get_contacts'],
  ],
  [
    'the page as shown takes the answer of its showing',
    async (s) => {
      await s.loadDashboard();
      await s.loadDashboard({ asShown: true });
    },
    ['get_dashboard'],
  ],
  [
    'the page as shown asks again after a change',
    async (s) => {
      await s.loadDashboard();
      await s.deleteContact('c1');
      await s.loadDashboard({ asShown: true });
    },
    ['get_dashboard', 'delete_contact', 'get_dashboard'],
  ],
  [
    'the page as shown asks again on a new showing',
    async (s) => {
      await s.loadDashboard();
      s.setPage('settings');
      await s.loadDashboard({ asShown: true });
    },
    ['get_dashboard', 'get_settings', 'get_dashboard'],
  ],
];

describe('shared loads', () => {
  it.each(CASES)('%s', async (_, run, sent) => {
    await run(appStore.getState());
    await flush();
    expect(core.names()).toEqual(sent);
  });

  it('a shared failure reaches every asker, and the next load tries anew', async () => {
    core.handlers.get_dashboard = fail('数据库错误: disk I/O error');
    const s = appStore.getState();
    await Promise.all([s.loadDashboard(), s.loadDashboard({ asShown: true })]);
    expect(core.names()).toEqual(['get_dashboard']);
    expect(appStore.getState().error).toBe('数据库错误: disk I/O error');
    core.handlers.get_dashboard = () => ({ contact_count: 1 });
    await s.loadDashboard({ asShown: true });
    expect(core.names()).toEqual(['get_dashboard', 'get_dashboard']);
    expect(appStore.getState().dashboard).toEqual({ contact_count: 1 });
  });
});

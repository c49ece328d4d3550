// What the document asks of the core from the unlock until the dashboard has
// settled. The core answers one request at a time, so each one asked twice
// (a 33 MB contact list, the reminders) holds up everything behind it.
import { afterEach, beforeAll, describe, expect, it } from 'vitest';
import { appStore, resetAppStore } from '../store/appStore';
import { installFakeCore, type FakeCore } from '../test/fakeInvoke';
import { contact } from '../test/records';
import { click, mountWith, settle, type, unmount } from '../test/render';
import { startApp } from './shell';
import { MAIN_VIEW } from './mainViewLoader';

let core: FakeCore;
beforeAll(async () => {
  await MAIN_VIEW.load();
});
afterEach(() => {
  unmount();
  core.uninstall();
});

async function quiet() {
  let seen = -1;
  while (seen !== core.calls.length || appStore.getState().pending > 0) {
    seen = core.calls.length;
    await settle();
  }
}

describe('the unlock', () => {
  it.each([
    ['answered at once', false],
    ['answered one at a time', true],
  ])('asks for each thing the dashboard shows once (%s)', async (_, inOrder) => {
    resetAppStore();
    core = installFakeCore(
      {
        is_unlocked: () => false,
        get_contacts: () => [contact('c1', '张三')],
        get_reminders: () => ({
          keep_in_touch: [{ contact_id: 'c1', name: '张三', due_date: '2026-12-01', days_overdue: 3 }],
          upcoming: [],
        }),
      },
      { inOrder },
    );
    const root = await mountWith(startApp);
    await quiet();
    await type(root.querySelector('input[aria-label="主密码"]'), 'pw');
    core.calls.length = 0;
    await click(root.querySelector('.auth-submit'));
    await quiet();
    expect(root.querySelector('.page-title')?.textContent).toBe('仪表盘');
    expect(root.querySelector('.keep-in-touch-row')?.textContent).toContain('张三');
    // The unlock's own requests go first; the rest follow the answers, whose
    // timing decides their order.
    expect(core.names().slice(0, 3)).toEqual(['unlock', 'get_dashboard', 'take_read_notice']);
    expect([...core.names()].sort()).toEqual(
      [
        'unlock',
        'get_dashboard',
        'take_read_notice',
        'get_contacts',
        'get_settings',
        'get_activity',
        'get_reminders',
        'get_pinyin',
        'save_pinyin',
      ].sort(),
    );
    expect(core.names().indexOf('get_pinyin')).toBeGreaterThan(core.names().indexOf('get_contacts'));
  });
});

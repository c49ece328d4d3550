import { afterEach, beforeAll, beforeEach, describe, expect, it } from 'vitest';
import { deferred, installFakeCore, type FakeCore } from '../test/fakeInvoke';
import { click, mountWith, settle, unmount } from '../test/render';
import { startApp } from './shell';
import { appStore, resetAppStore } from '../store/appStore';
import { NAV_ITEMS } from './navItems';
import { MAIN_VIEW } from './mainViewLoader';

let core: FakeCore;
// The main view's chunk, here from the start: these tests are about what it shows.
beforeAll(async () => {
  await MAIN_VIEW.load();
});
beforeEach(() => {
  resetAppStore();
  core = installFakeCore();
});
afterEach(() => {
  unmount();
  core.uninstall();
});

const shownPage = (root: HTMLElement) =>
  (root.querySelector('.page-area') as HTMLElement | null)?.dataset.page;
const navRows = (root: HTMLElement) => Array.from(root.querySelectorAll('.nav-row'));

describe('the frame', () => {
  it('shows the loading text until init answers, then the setup screen', async () => {
    const gate = deferred<boolean>();
    core.handlers.check_has_master_password = () => gate.promise;
    const root = await mountWith(startApp);
    expect(root.textContent).toBe('加载中...');
    gate.resolve(false);
    await settle();
    expect(root.textContent).toContain('设置主密码以保护数据');
    expect(core.names()).toEqual(['check_has_master_password']);
  });

  it.each([
    [true, false, '输入主密码解锁'],
    [true, true, '仪表盘'],
  ])('password %s, unlocked %s shows %s', async (has, unlocked, shown) => {
    core.handlers.check_has_master_password = () => has;
    core.handlers.is_unlocked = () => unlocked;
    const root = await mountWith(startApp);
    expect(root.textContent).toContain(shown);
  });
});

describe('main view', () => {
  async function openMain(page = 'dashboard') {
    appStore.setState({ page });
    const root = await mountWith(startApp);
    core.calls.length = 0;
    return root;
  }

  it('lists the five entries in order with the active one marked', async () => {
    const root = await openMain('relations');
    expect(navRows(root).map((r) => r.textContent)).toEqual(NAV_ITEMS.map((i) => i.label));
    expect(navRows(root).map((r) => r.classList.contains('active'))).toEqual([
      false, false, true, false, false,
    ]);
    expect(shownPage(root)).toBe('relations');
  });

  it('nav rows and the lock row are buttons, so Tab reaches them and Enter and Space press them', async () => {
    const root = await openMain();
    for (const el of [...navRows(root), root.querySelector('.lock-row')!]) {
      expect(el.tagName).toBe('BUTTON');
      expect(el.getAttribute('type')).toBe('button');
    }
  });

  it('a click on an entry shows its page and starts its loads', async () => {
    const root = await openMain();
    await click(navRows(root)[1]);
    expect(appStore.getState().page).toBe('contacts');
    expect(shownPage(root)).toBe('contacts');
    expect(core.names()).toContain('get_contacts');
  });

  it('a click on the active entry keeps the page as it is and reloads its data', async () => {
    const root = await openMain('dashboard');
    const before = root.querySelector('.page-area')!.firstElementChild;
    await click(navRows(root)[0]);
    expect(root.querySelector('.page-area')!.firstElementChild).toBe(before);
    // The charts load once the counts have arrived, so theirs may come twice.
    expect([...new Set(core.names())].sort()).toEqual(['get_activity', 'get_contacts', 'get_dashboard', 'get_reminders']);
  });

  it('an error stays on screen across locking until it is clicked', async () => {
    const root = await openMain();
    appStore.setState({ error: '数据库错误: disk I/O error' });
    await click(root.querySelector('.lock-row'));
    expect(root.querySelector('.auth-error')?.textContent).toBe('数据库错误: disk I/O error');
  });

  it('an unknown page key shows the dashboard', async () => {
    const root = await openMain('nowhere');
    expect(shownPage(root)).toBe('dashboard');
    expect(root.querySelector('.page-title')?.textContent).toBe('仪表盘');
  });

  it('the lock row locks without asking and returns to unlock on the same page', async () => {
    const root = await openMain('contacts');
    await click(root.querySelector('.lock-row'));
    expect(core.names()).toEqual(['lock']);
    expect(root.textContent).toContain('输入主密码解锁');
    expect(root.querySelector('.lock-row')).toBeNull();

    core.calls.length = 0;
    await click(root.querySelector('.auth-submit'));
    expect(shownPage(root)).toBe('contacts');
    expect(core.names().filter((n) => n === 'get_dashboard')).toHaveLength(1);
    expect(core.names()).toContain('get_contacts');
  });

  it('shows the error in the banner until it is clicked', async () => {
    const root = await openMain();
    appStore.setState({ error: '应用已锁定' });
    await settle();
    const banner = root.querySelector('.error-banner');
    expect(banner?.textContent).toBe('应用已锁定');
    await click(banner);
    expect(root.querySelector('.error-banner')).toBeNull();
    expect(appStore.getState().error).toBeNull();
  });

  it('the lock row reads 锁定', async () => {
    const root = await openMain();
    expect(root.querySelector('.lock-row')?.textContent?.trim()).toBe('锁定');
    expect(root.querySelector('.sidebar-title')?.textContent).toBe('Kinloom');
  });
});

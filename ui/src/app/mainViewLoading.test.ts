// The main view's chunk arrives after the setup or lock screen is drawn. Each
// test starts from fresh modules, the chunk held back until it says so.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { deferred, installFakeCore, type FakeCore } from '../test/fakeInvoke';
import { click, mountWith, settle, type, unmount } from '../test/render';

let core: FakeCore;
let asked: boolean;
let arrive: () => void;

beforeEach(() => {
  vi.resetModules();
  core = installFakeCore();
  asked = false;
  const gate = deferred();
  arrive = () => gate.resolve(null);
  vi.doMock('./mainViewRoot', async (original) => {
    asked = true;
    await gate.promise;
    return original();
  });
});
afterEach(() => {
  unmount();
  vi.doUnmock('./mainViewRoot');
  core.uninstall();
});

async function mountApp(has: boolean, unlocked: boolean) {
  core.handlers.check_has_master_password = () => has;
  core.handlers.is_unlocked = () => unlocked;
  const { startApp } = await import('./shell');
  return mountWith(startApp);
}

async function arrived(root: HTMLElement) {
  arrive();
  // The first import of the real main view compiles every page.
  await vi.waitFor(() => expect(root.querySelector('.main-view')).not.toBeNull(), { timeout: 20_000 });
}

// Fresh modules are evaluated again for each test: slow on a busy machine.
describe('the main view chunk', { timeout: 30_000 }, () => {
  it.each([
    [false, '设置主密码以保护数据'],
    [true, '输入主密码解锁'],
  ])('password %s: the screen shows without it, typing asks for it', async (has, shown) => {
    const root = await mountApp(has, false);
    expect(root.textContent).toContain(shown);
    await settle();
    expect(asked).toBe(false);
    await type(root.querySelector('input[aria-label="主密码"]'), 'pw');
    expect(asked).toBe(true);
  });

  it('after the unlock the lock screen stays as typed until it arrives', async () => {
    const root = await mountApp(true, false);
    const field = root.querySelector('input[aria-label="主密码"]') as HTMLInputElement;
    await type(field, 'secret');
    await click(root.querySelector('.auth-submit'));
    expect(core.names()).toContain('unlock');
    expect(root.textContent).toContain('输入主密码解锁');
    expect(root.textContent).not.toContain('加载中...');
    expect(root.querySelector('input[aria-label="主密码"]')).toBe(field);
    expect(field.value).toBe('secret');
    await arrived(root);
    expect(root.querySelector('.auth-card')).toBeNull();
    expect(root.querySelector('.page-area')?.getAttribute('data-page')).toBe('dashboard');
  });

  it('a start that finds the notebook open shows the loading text until it arrives', async () => {
    const root = await mountApp(true, true);
    await vi.waitFor(() => expect(asked).toBe(true));
    expect(root.textContent).toBe('加载中...');
    await arrived(root);
    expect(root.textContent).toContain('仪表盘');
  });
});

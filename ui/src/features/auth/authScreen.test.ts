import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { AUTO_LOCKED_NOTICE, RESTORED_NOTICE, appStore, resetAppStore } from '../../store/appStore';
import { deferred, fail, installFakeCore, type FakeCore } from '../../test/fakeInvoke';
import { click, mountWith, pressEnter, settle, type, unmount } from '../../test/render';
import { type AuthMode, mountAuthScreen } from './authScreen';
import { canSetupPassword } from '../../store/vaultRules';

let core: FakeCore;
beforeEach(() => {
  resetAppStore();
  appStore.setState({ loading: false });
  core = installFakeCore();
});
afterEach(() => {
  unmount();
  core.uninstall();
});

const mount = (mode: AuthMode) =>
  mountWith((root) => {
    const screen = mountAuthScreen(root, mode);
    return screen.destroy;
  });

const q = (root: HTMLElement) => ({
  password: root.querySelector('input[placeholder="主密码"]'),
  confirmation: root.querySelector('input[placeholder="确认密码"]'),
  submit: root.querySelector('.auth-submit'),
  eye: root.querySelector('.auth-eye'),
  errorBox: root.querySelector('.auth-error'),
});

describe('canSetupPassword', () => {
  it.each([
    ['abc', 'abc', false],
    ['abcd', 'abcd', true],
    ['abcd', 'abcd ', false],
    ['abcd', 'abce', false],
    ['', '', false],
    ['密码很长', '密码很长', true],
    ['😀😀', '😀😀', false],
    ['😀😀😀', '😀😀😀', false],
    ['😀😀😀😀', '😀😀😀😀', true],
  ])('%j / %j -> %s', (password, confirmation, ok) => {
    expect(canSetupPassword(password, confirmation)).toBe(ok);
  });
});

describe('the setup screen', () => {
  it('shows the setup texts and both fields', async () => {
    appStore.setState({ view: 'setup' });
    const root = await mount('setup');
    expect(root.textContent).toContain('Kinloom');
    expect(root.textContent).toContain('设置主密码以保护数据');
    expect(q(root).confirmation).not.toBeNull();
    expect(q(root).submit?.textContent).toBe('创建密码');
  });

  it.each([
    ['abc', 'abc', false],
    ['abcd', 'abcd ', false],
    ['abcd', 'abcd', true],
  ])('password %j with confirmation %j sends setup: %s', async (pw, conf, sends) => {
    const root = await mount('setup');
    await type(q(root).password, pw);
    await type(q(root).confirmation, conf);
    await click(q(root).submit);
    const sent = core.calls.filter((c) => c.name === 'setup_master_password');
    expect(sent).toEqual(sends ? [{ name: 'setup_master_password', args: { password: pw } }] : []);
    expect(root.querySelector('.auth-error')).toBeNull();
  });

  it('ignores Enter in either field', async () => {
    const root = await mount('setup');
    await type(q(root).password, 'abcd');
    await type(q(root).confirmation, 'abcd');
    await pressEnter(q(root).password);
    await pressEnter(q(root).confirmation);
    expect(core.calls).toEqual([]);
  });

  it('the eye shows and hides the password field only', async () => {
    const root = await mount('setup');
    expect((q(root).password as HTMLInputElement).type).toBe('password');
    await click(q(root).eye);
    expect((q(root).password as HTMLInputElement).type).toBe('text');
    expect((q(root).confirmation as HTMLInputElement).type).toBe('password');
    await click(q(root).eye);
    expect((q(root).password as HTMLInputElement).type).toBe('password');
  });
});

describe('the lock screen', () => {
  it('has no confirmation field and the unlock texts', async () => {
    const root = await mount('unlock');
    expect(root.textContent).toContain('输入主密码解锁');
    expect(q(root).confirmation).toBeNull();
    expect(q(root).submit?.textContent).toBe('解锁');
  });

  it('sends an empty password as is', async () => {
    const root = await mount('unlock');
    await click(q(root).submit);
    expect(core.calls[0]).toEqual({ name: 'unlock', args: { password: '' } });
  });

  it('Enter sends the same request as the button', async () => {
    appStore.setState({ view: 'unlock' });
    const root = await mount('unlock');
    await type(q(root).password, ' pw ');
    await pressEnter(q(root).password);
    expect(core.calls[0]).toEqual({ name: 'unlock', args: { password: ' pw ' } });
  });

  it('shows a wrong password in the card; a click hides it and keeps the typed text', async () => {
    appStore.setState({ view: 'unlock' });
    core.handlers.unlock = fail('主密码错误', 'master_password_wrong');
    const root = await mount('unlock');
    await type(q(root).password, 'wrong');
    await click(q(root).submit);
    expect(q(root).errorBox?.textContent).toBe('主密码错误');
    await click(q(root).errorBox);
    expect(q(root).errorBox).toBeNull();
    expect(appStore.getState().error).toBeNull();
    expect((q(root).password as HTMLInputElement).value).toBe('wrong');
  });

  it('shows an error left over from before it opened', async () => {
    appStore.setState({ error: '应用已锁定' });
    const root = await mount('unlock');
    expect(q(root).errorBox?.textContent).toBe('应用已锁定');
  });
});

describe('turning between setup and unlock', () => {
  it('keeps what was typed and the shown password from setup to unlock, and moves the focus back', async () => {
    let screen: ReturnType<typeof mountAuthScreen> | null = null;
    const root = await mountWith((el) => {
      screen = mountAuthScreen(el, 'setup');
      return screen.destroy;
    });
    await type(q(root).password, 'typed');
    await click(q(root).eye);
    expect(q(root).eye?.getAttribute('aria-label')).toBe('隐藏密码');
    expect(q(root).eye?.querySelector('svg')?.getAttribute('class')).toBe('lucide lucide-eye-off');
    (q(root).submit as HTMLElement).focus();
    screen!.setMode('unlock');
    expect(root.textContent).toContain('输入主密码解锁');
    expect(q(root).submit?.textContent).toBe('解锁');
    expect(q(root).confirmation).toBeNull();
    expect((q(root).password as HTMLInputElement).value).toBe('typed');
    expect((q(root).password as HTMLInputElement).type).toBe('text');
    expect(document.activeElement).toBe(q(root).password);
  });

  it('starts over with empty fields: the mistyped password of the old notebook is not carried over', async () => {
    let screen: ReturnType<typeof mountAuthScreen> | null = null;
    const root = await mountWith((el) => {
      screen = mountAuthScreen(el, 'unlock');
      return screen.destroy;
    });
    await type(q(root).password, 'mistyped');
    screen!.setMode('setup');
    expect(root.textContent).toContain('设置主密码以保护数据');
    expect(root.querySelector('.auth-forgot')).toBeNull();
    expect((q(root).password as HTMLInputElement).value).toBe('');
    expect((q(root).confirmation as HTMLInputElement).value).toBe('');
  });

  it.each([
    ['a restore', () => appStore.setState({ authNotice: RESTORED_NOTICE }), '已从备份恢复，请输入这份备份的主密码'],
    ['an automatic lock', () => void appStore.getState().lock(AUTO_LOCKED_NOTICE), '已自动锁定'],
  ])('says what happened after %s', async (_what, happen, text) => {
    const root = await mount('unlock');
    expect(root.querySelector<HTMLElement>('.auth-notice')!.hidden).toBe(true);
    happen();
    await settle();
    expect(root.querySelector('.auth-notice')?.textContent).toBe(text);
  });

  it('sends one unlock for a double-click', async () => {
    const answer = deferred();
    core.handlers.unlock = () => answer.promise;
    const root = await mount('unlock');
    await type(q(root).password, 'pw');
    await click(q(root).submit);
    await click(q(root).submit);
    expect((q(root).submit as HTMLButtonElement).disabled).toBe(true);
    answer.resolve(null);
    await settle();
    expect(core.names().filter((n) => n === 'unlock')).toHaveLength(1);
  });

  it('shows and hides a later error above the password field', async () => {
    const root = await mount('setup');
    appStore.setState({ error: '<b>失败</b>' });
    expect(q(root).errorBox?.textContent).toBe('<b>失败</b>');
    expect(q(root).errorBox?.nextElementSibling?.className).toBe('auth-password');
    appStore.setState({ error: null });
    expect(q(root).errorBox).toBeNull();
  });
});

describe('the forgotten password', () => {
  const buttonNamed = (root: HTMLElement, label: string) =>
    Array.from(root.querySelectorAll('button')).find((b) => b.textContent?.trim() === label) ?? null;

  it('puts the focus on the password field', async () => {
    const root = await mount('unlock');
    expect(document.activeElement).toBe(q(root).password);
  });

  it.each([
    [[false], false],
    [[true, false], false],
    [[true, true], true],
  ])('answers %j reach the typed phrase: %s', async (answers, reached) => {
    vi.stubGlobal('confirm', vi.fn(() => answers.shift() ?? false));
    const root = await mount('unlock');
    await click(buttonNamed(root, '忘记密码？'));
    expect(root.textContent).toContain('无法打开');
    await click(buttonNamed(root, '清除所有数据并重新开始'));
    expect(root.querySelector('input[name="start_over_phrase"]') !== null).toBe(reached);
    expect(core.names()).not.toContain('start_over');
    vi.unstubAllGlobals();
  });

  it('sends start_over only once 清除所有数据 is typed exactly, then shows the setup', async () => {
    vi.stubGlobal('confirm', vi.fn(() => true));
    appStore.setState({ view: 'unlock' });
    const root = await mount('unlock');
    await click(buttonNamed(root, '忘记密码？'));
    await click(buttonNamed(root, '清除所有数据并重新开始'));
    await type(root.querySelector('input[name="start_over_phrase"]'), '清除所有数据 ');
    expect(buttonNamed(root, '清除')!.disabled).toBe(true);
    await type(root.querySelector('input[name="start_over_phrase"]'), '清除所有数据');
    await click(buttonNamed(root, '清除'));
    expect(core.names()).toEqual(['start_over']);
    expect(appStore.getState().view).toBe('setup');
    vi.unstubAllGlobals();
  });

  it('is not offered on the setup screen', async () => {
    const root = await mount('setup');
    expect(buttonNamed(root, '忘记密码？')).toBeNull();
  });
});

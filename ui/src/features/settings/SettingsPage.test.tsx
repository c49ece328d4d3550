import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { act } from 'preact/test-utils';
import { appStore, resetAppStore } from '../../store/appStore';
import { deferred, fail, installFakeCore, type FakeCore } from '../../test/fakeInvoke';
import { click, mount, settle, type, unmount } from '../../test/render';
import { SettingsPage } from './SettingsPage';

let core: FakeCore;
beforeEach(() => {
  resetAppStore();
  appStore.setState({ loading: false, view: 'main', page: 'settings' });
  core = installFakeCore({ get_settings: () => ({ auto_lock_minutes: 15, default_relation_type: '同事' }) });
});
afterEach(() => {
  unmount();
  core.uninstall();
  vi.unstubAllGlobals();
});

const minutes = (root: HTMLElement) => root.querySelector<HTMLInputElement>('input[name="auto_lock_minutes"]')!;
const relationType = (root: HTMLElement) => root.querySelector<HTMLInputElement>('input[name="default_relation_type"]')!;
const button = (root: HTMLElement, label: string) =>
  Array.from(root.querySelectorAll('button')).find((b) => b.textContent?.trim() === label);
const sent = (name: string) => core.calls.filter((c) => c.name === name).map((c) => c.args);

describe('SettingsPage fields', () => {
  it('loads the settings when shown and shows them with their labels', async () => {
    const root = await mount(<SettingsPage />);
    expect(sent('get_settings')).toEqual([{}]);
    expect(root.querySelector('.page-title')?.textContent).toBe('设置');
    expect(Array.from(root.querySelectorAll('.settings-label')).map((l) => l.textContent)).toEqual([
      '自动锁定（分钟，0 = 不锁定）',
      '默认关系类型',
    ]);
    expect(minutes(root).value).toBe('15');
    expect(relationType(root).value).toBe('同事');
  });

  it('overwrites what was typed before the first load answered', async () => {
    const reply = deferred();
    core.handlers.get_settings = () => reply.promise;
    const root = await mount(<SettingsPage />);
    await type(minutes(root), '99');
    await type(relationType(root), '客户');
    reply.resolve({ auto_lock_minutes: 15, default_relation_type: '同事' });
    await settle();
    expect(minutes(root).value).toBe('15');
    expect(relationType(root).value).toBe('同事');
  });

  it.each([
    ['2.7', 2, '2'],
    ['', 0, ''],
    ['007', 7, '7'],
    ['12abc', 12, '12'],
    ['1440', 1440, '1440'],
  ])('auto-lock text %j is saved as %d and shown as %j', async (typed, saved, shown) => {
    const root = await mount(<SettingsPage />);
    await type(minutes(root), typed);
    expect(minutes(root).value).toBe(shown);
    await click(button(root, '保存设置'));
    expect(sent('save_settings')).toEqual([{ settings: { auto_lock_minutes: saved, default_relation_type: '同事' } }]);
  });

  it('saves both fields unchanged, the empty relation type included, without re-reading', async () => {
    const root = await mount(<SettingsPage />);
    await click(button(root, '保存设置'));
    await type(relationType(root), '');
    await click(button(root, '保存设置'));
    expect(sent('save_settings')).toEqual([
      { settings: { auto_lock_minutes: 15, default_relation_type: '同事' } },
      { settings: { auto_lock_minutes: 15, default_relation_type: '' } },
    ]);
    expect(sent('get_settings')).toEqual([{}]);
    expect(appStore.getState().settings).toEqual({ auto_lock_minutes: 15, default_relation_type: '' });
  });

  it.each([['99999999999'], ['1441'], ['-3']])(
    'refuses %j with the range sentence, sends nothing and shows the saved value again',
    async (typed) => {
      const root = await mount(<SettingsPage />);
      await type(minutes(root), typed);
      await click(button(root, '保存设置'));
      expect(sent('save_settings')).toEqual([]);
      expect(root.querySelector('.settings-problem')?.textContent).toBe('请输入 0 到 1440 之间的分钟数');
      expect(minutes(root).value).toBe('15');
    },
  );

  it('says 设置已保存 after a save', async () => {
    const root = await mount(<SettingsPage />);
    await click(button(root, '保存设置'));
    expect(root.querySelector('.settings-notice')?.textContent).toBe('设置已保存');
  });

  it('shows a refused save in the banner', async () => {
    core.handlers.save_settings = fail('数据库错误: disk I/O error');
    const root = await mount(<SettingsPage />);
    await click(button(root, '保存设置'));
    expect(appStore.getState().error).toBe('数据库错误: disk I/O error');
  });
});

describe('SettingsPage export', () => {
  it('offers exactly the export text as kinloom-export.json', async () => {
    const text = '{\n  "contacts": [],\n  "interactions": [],\n  "relations": []\n}';
    core.handlers.export_data = () => text;
    let blob: Blob | undefined;
    vi.spyOn(URL, 'createObjectURL').mockImplementation((b) => {
      blob = b as Blob;
      return 'blob:kinloom/export';
    });
    const revoke = vi.spyOn(URL, 'revokeObjectURL').mockImplementation(() => {});
    const clicked: { href: string; download: string }[] = [];
    vi.spyOn(HTMLAnchorElement.prototype, 'click').mockImplementation(function (this: HTMLAnchorElement) {
      clicked.push({ href: this.getAttribute('href') ?? '', download: this.download });
    });
    const root = await mount(<SettingsPage />);
    await click(button(root, '导出数据'));
    expect(clicked).toEqual([{ href: 'blob:kinloom/export', download: 'kinloom-export.json' }]);
    expect(revoke).toHaveBeenCalledWith('blob:kinloom/export');
    expect(blob?.type).toBe('application/json');
    expect(await blob!.text()).toBe(text);
    expect(appStore.getState().error).toBeNull();
    const notice = root.querySelector('.settings-notice');
    expect(notice?.firstChild?.textContent).toBe('已导出到 下载/kinloom-export.json');
    expect(notice?.querySelector('button')?.textContent).toBe('在文件夹中显示');
    // The host wrote it under another name: the notice says which.
    await act(async () => void window.dispatchEvent(new CustomEvent('kinloom:saved', { detail: 'kinloom-export (1).json' })));
    expect(root.querySelector('.settings-notice')?.firstChild?.textContent).toBe('已导出到 下载/kinloom-export (1).json');
  });

  it('shows a failed export in the banner and offers nothing', async () => {
    core.handlers.export_data = fail('应用已锁定', 'app_locked');
    const create = vi.spyOn(URL, 'createObjectURL');
    const root = await mount(<SettingsPage />);
    await click(button(root, '导出数据'));
    expect(create).not.toHaveBeenCalled();
    expect(appStore.getState().error).toBe('应用已锁定');
  });
});

describe('SettingsPage wipe', () => {
  it.each([
    [[false], 1, false],
    [[true, false], 2, false],
    [[true, true], 2, true],
  ])('answers %j ask %d questions and wipe: %s', async (answers, asked, wiped) => {
    const confirm = vi.fn(() => answers.shift() ?? false);
    vi.stubGlobal('confirm', confirm);
    const root = await mount(<SettingsPage />);
    await click(button(root, '清除所有数据'));
    expect(confirm.mock.calls.map((c) => (c as unknown[])[0])).toEqual(
      ['确认清除所有数据？此操作不可恢复！', '再次确认：真的要清除所有数据吗？'].slice(0, asked),
    );
    expect(sent('wipe_all_data')).toEqual(wiped ? [{}] : []);
    expect(appStore.getState().view).toBe(wiped ? 'setup' : 'main');
  });

  it('stays on the main view and shows a failed wipe', async () => {
    vi.stubGlobal('confirm', vi.fn(() => true));
    core.handlers.wipe_all_data = fail('数据库错误: disk I/O error');
    const root = await mount(<SettingsPage />);
    await click(button(root, '清除所有数据'));
    expect(appStore.getState().view).toBe('main');
    expect(appStore.getState().error).toBe('数据库错误: disk I/O error');
  });
});

describe('SettingsPage master password', () => {
  const fill = async (root: HTMLElement, current: string, next: string, again: string) => {
    await type(root.querySelector('input[name="current_password"]'), current);
    await type(root.querySelector('input[name="new_password"]'), next);
    await type(root.querySelector('input[name="confirm_password"]'), again);
    await click(button(root, '修改主密码'));
  };

  it('sends the current and the new password, then says it is done', async () => {
    const root = await mount(<SettingsPage />);
    await fill(root, 'old1', '新密码12', '新密码12');
    expect(sent('change_master_password')).toEqual([{ current: 'old1', new: '新密码12' }]);
    expect(root.querySelector('.settings-notice')?.textContent).toBe('主密码已修改');
    expect(root.querySelector<HTMLInputElement>('input[name="current_password"]')!.value).toBe('');
  });

  it.each([
    ['old1', 'abc', 'abc', '新密码至少 4 个字符'],
    ['old1', 'abcd', 'abce', '两次输入的新密码不一致'],
  ])('refuses %j → %j / %j without asking the core', async (current, next, again, text) => {
    const root = await mount(<SettingsPage />);
    await fill(root, current, next, again);
    expect(sent('change_master_password')).toEqual([]);
    expect(root.querySelector('.settings-problem')?.textContent).toBe(text);
  });

  it('shows 主密码错误 from the core and keeps what was typed', async () => {
    core.handlers.change_master_password = fail('主密码错误', 'master_password_wrong');
    const root = await mount(<SettingsPage />);
    await fill(root, 'wrong', 'abcd', 'abcd');
    expect(root.querySelector('.settings-problem')?.textContent).toBe('主密码错误');
    expect(root.querySelector<HTMLInputElement>('input[name="current_password"]')!.value).toBe('wrong');
    expect(appStore.getState().view).toBe('main');
  });
});

describe('SettingsPage notification at unlock', () => {
  const toggle = (root: HTMLElement) => root.querySelector<HTMLInputElement>('input[name="notify_unlock"]')!;

  it.each([
    [{}, false],
    [{ 'notify.unlock': 'on' }, true],
    [{ 'notify.unlock': 'off' }, false],
  ])('with the preferences %j the switch is on: %s', async (prefs, on) => {
    core.handlers.get_preferences = () => prefs;
    const root = await mount(<SettingsPage />);
    expect(toggle(root).checked).toBe(on);
    expect(toggle(root).closest('label')?.textContent).toBe('解锁时发送桌面通知：今天的重要日期和该联系的人');
  });

  it('stores "on" when switched on and removes the preference when switched off', async () => {
    const root = await mount(<SettingsPage />);
    await click(toggle(root));
    expect(toggle(root).checked).toBe(true);
    await click(toggle(root));
    expect(toggle(root).checked).toBe(false);
    expect(sent('set_preference')).toEqual([
      { key: 'notify.unlock', value: 'on' },
      { key: 'notify.unlock', value: null },
    ]);
  });

  it('goes back and shows the failure when the core refuses', async () => {
    core.handlers.set_preference = fail('数据库错误: disk I/O error');
    const root = await mount(<SettingsPage />);
    await click(toggle(root));
    expect(toggle(root).checked).toBe(false);
    expect(appStore.getState().error).toBe('数据库错误: disk I/O error');
  });
});

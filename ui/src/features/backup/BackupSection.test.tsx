import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { act } from 'preact/test-utils';
import { appStore, resetAppStore } from '../../store/appStore';
import { fail, installFakeCore, type FakeCore } from '../../test/fakeInvoke';
import { click, mount, settle, type, unmount } from '../../test/render';
import { BackupSection } from './BackupSection';
import { uploadBackup } from './backupActions';


let core: FakeCore;
beforeEach(() => {
  resetAppStore();
  appStore.setState({ loading: false, view: 'main', page: 'settings', contacts: [{ id: 'x' } as never] });
  core = installFakeCore({
    save_backup: () => ({ fileName: 'kinloom-backup-20260102-030405.age' }),
    upload_backup_begin: () => null,
    upload_backup_chunk: () => null,
    upload_backup_discard: () => null,
    inspect_uploaded_backup: () => ({ contacts: 3, relations: 2, interactions: 1 }),
    restore_uploaded_backup: () => ({ contacts: 3, relations: 2, interactions: 1 }),
  });
});
afterEach(() => {
  unmount();
  core.uninstall();
  vi.unstubAllGlobals();
});

const button = (root: HTMLElement, label: string) =>
  Array.from(root.querySelectorAll('button')).find((b) => b.textContent?.trim() === label);
const field = (root: HTMLElement, name: string) => root.querySelector<HTMLInputElement>(`input[name="${name}"]`)!;
const sent = (name: string) => core.calls.filter((c) => c.name === name).map((c) => c.args);

async function choose(input: HTMLInputElement, file: File) {
  Object.defineProperty(input, 'files', { value: [file], configurable: true });
  await act(async () => {
    input.dispatchEvent(new Event('change', { bubbles: true }));
  });
  await settle();
}

describe('creating a backup', () => {
  it.each([
    ['abc', 'abc', '备份密码至少需要 4 个字符'],
    ['abcd', 'abce', '两次输入的备份密码不一致'],
  ])('refuses %j / %j without asking the core', async (first, second, problem) => {
    const root = await mount(<BackupSection />);
    await click(button(root, '创建备份'));
    await type(field(root, 'backup_password'), first);
    await type(field(root, 'backup_password_again'), second);
    await click(button(root, '保存备份'));
    expect(root.querySelector('.backup-error')?.textContent).toBe(problem);
    expect(sent('save_backup')).toEqual([]);
  });

  it('saves with the typed password and names the file', async () => {
    const root = await mount(<BackupSection />);
    await click(button(root, '创建备份'));
    expect(root.textContent).toContain('可以沿用主密码');
    await type(field(root, 'backup_password'), '密码四位');
    await type(field(root, 'backup_password_again'), '密码四位');
    await click(button(root, '保存备份'));
    expect(sent('save_backup')).toEqual([{ passphrase: '密码四位' }]);
    expect(root.querySelector('.backup-message')?.textContent).toBe('备份已保存：kinloom-backup-20260102-030405.age');
    expect(field(root, 'backup_password')).toBeNull();
  });

  it('shows the failure', async () => {
    core.handlers.save_backup = fail('无法保存到下载文件夹: 权限不够', 'io');
    const root = await mount(<BackupSection />);
    await click(button(root, '创建备份'));
    await type(field(root, 'backup_password'), 'abcd');
    await type(field(root, 'backup_password_again'), 'abcd');
    await click(button(root, '保存备份'));
    expect(root.querySelector('.backup-error')?.textContent).toBe('无法保存到下载文件夹: 权限不够');
  });
});

describe('restoring a backup', () => {
  const bytes = (n: number) => Uint8Array.from({ length: n }, (_, i) => (i * 7) & 0xff);

  async function preview(file: File, password = '备份密码') {
    const root = await mount(<BackupSection />);
    await click(button(root, '从备份恢复'));
    expect(field(root, 'backup_file').accept).toBe('.age');
    await choose(field(root, 'backup_file'), file);
    await type(field(root, 'restore_password'), password);
    await click(button(root, '查看备份内容'));
    return root;
  }

  it('hands a file over in chunks that join to its bytes', async () => {
    const content = bytes(2 * 1000 + 10);
    await uploadBackup(new Blob([content]), 1000);
    expect(core.names()).toEqual([
      'upload_backup_begin',
      'upload_backup_chunk',
      'upload_backup_chunk',
      'upload_backup_chunk',
    ]);
    const joined = sent('upload_backup_chunk')
      .map((a) => atob(a.data as string))
      .join('');
    expect(Uint8Array.from(joined, (c) => c.charCodeAt(0))).toEqual(content);
  });

  it('shows what the chosen backup holds and when it was made', async () => {
    const content = bytes(3000);
    const root = await preview(new File([content], 'kinloom-backup-20260102-030405.age'));
    expect(core.names()).toEqual(['upload_backup_begin', 'upload_backup_chunk', 'inspect_uploaded_backup']);
    expect(sent('inspect_uploaded_backup')).toEqual([{ passphrase: '备份密码' }]);
    expect(root.querySelector('.backup-preview-time')?.textContent).toBe('备份时间：2026-01-02 03:04:05');
    expect(root.querySelector('.backup-preview-counts')?.textContent).toBe('联系人 3 位 · 关系 2 条 · 互动 1 条');
  });

  it('asks both questions before restoring, then shows the unlock screen', async () => {
    const root = await preview(new File([bytes(10)], 'b.age'));
    const answers = [true, false];
    const confirm = vi.fn(() => answers.shift() ?? false);
    vi.stubGlobal('confirm', confirm);
    core.handlers.get_data_folder = () => '/home/u/.local/share/org.kinloom.Kinloom';
    vi.useFakeTimers({ toFake: ['Date'] });
    vi.setSystemTime(new Date(2027, 0, 5, 2, 30));
    await click(button(root, '恢复此备份'));
    vi.useRealTimers();
    // The second names the data folder and the automatic backup's name.
    expect(confirm.mock.calls.map((c) => (c as unknown[])[0])).toEqual([
      '恢复将替换当前所有数据，确定继续？',
      '再次确认：当前数据将被备份中的数据替换（替换前自动备份到数据目录 /home/u/.local/share/org.kinloom.Kinloom 下的 backups 文件夹，文件名为 before-restore-20270105-恢复时的时分秒.age）',
    ]);
    expect(sent('restore_uploaded_backup')).toEqual([]);

    vi.stubGlobal('confirm', vi.fn(() => true));
    await click(button(root, '恢复此备份'));
    expect(sent('restore_uploaded_backup')).toEqual([{ passphrase: '备份密码' }]);
    expect(appStore.getState().view).toBe('unlock');
    expect(appStore.getState().contacts).toEqual([]);
  });

  it.each(['备份密码错误', '备份文件已损坏或格式不对'])('shows %s and offers no restore', async (text) => {
    core.handlers.inspect_uploaded_backup = fail(text);
    const root = await preview(new File([bytes(10)], 'b.age'));
    expect(root.querySelector('.backup-error')?.textContent).toBe(text);
    expect(button(root, '恢复此备份')).toBeUndefined();
  });

  it.each([
    ['cancel', (root: HTMLElement) => click(button(root, '取消'))],
    ['the other button', (root: HTMLElement) => click(button(root, '创建备份'))],
    ['leaving the page', async () => unmount()],
  ])('drops the handed-over file on %s', async (_, leave) => {
    const root = await preview(new File([bytes(10)], 'b.age'));
    expect(sent('upload_backup_discard')).toEqual([]);
    await leave(root);
    await settle();
    expect(sent('upload_backup_discard')).toEqual([{}]);
  });

  it('asks to preview again after a failed restore', async () => {
    core.handlers.restore_uploaded_backup = fail('写入失败', 'io');
    vi.stubGlobal('confirm', vi.fn(() => true));
    const root = await preview(new File([bytes(10)], 'b.age'));
    await click(button(root, '恢复此备份'));
    expect(root.querySelector('.backup-error')?.textContent).toBe('写入失败');
    expect(button(root, '恢复此备份')).toBeUndefined();
    expect(button(root, '查看备份内容')).toBeDefined();
    expect(appStore.getState().view).toBe('main');
  });

  it('asks for a file first', async () => {
    const root = await mount(<BackupSection />);
    await click(button(root, '从备份恢复'));
    await click(button(root, '查看备份内容'));
    expect(root.querySelector('.backup-error')?.textContent).toBe('请选择备份文件');
    expect(sent('upload_backup_begin')).toEqual([]);
  });
});

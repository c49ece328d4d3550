import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { resetAppStore } from '../../store/appStore';
import { fail, installFakeCore, type FakeCore } from '../../test/fakeInvoke';
import { click, mount, type, unmount } from '../../test/render';
import { resetSyncStore } from './addressBookSync';
import { CardDavSection } from './CardDavSection';

const ACCOUNT = {
  url: 'https://dav.example.org/',
  username: 'alice',
  addressbook: '/alice/contacts/',
  last_sync: null as string | null,
  last_error: null as string | null,
};
const COUNTS = {
  created_local: 1,
  created_remote: 0,
  updated_local: 1,
  updated_remote: 1,
  deleted_local: 0,
  deleted_remote: 0,
  conflicts: 2,
};

let core: FakeCore;
let account: typeof ACCOUNT | null;
beforeEach(() => {
  resetAppStore();
  resetSyncStore();
  account = null;
  core = installFakeCore({
    carddav_get_account: () => account,
    carddav_discover: () => ({ addressbooks: [{ href: '/alice/contacts/', name: '联系人' }] }),
    carddav_set_account: () => {
      account = { ...ACCOUNT };
      return null;
    },
    carddav_sync: () => {
      account = { ...ACCOUNT, last_sync: new Date().toISOString() };
      return COUNTS;
    },
    carddav_remove_account: () => {
      account = null;
      return null;
    },
  });
});
afterEach(() => {
  unmount();
  core.uninstall();
});

const button = (root: HTMLElement, label: string) =>
  Array.from(root.querySelectorAll('button')).find((b) => b.textContent?.trim() === label);
const field = (root: HTMLElement, name: string) => root.querySelector<HTMLInputElement>(`input[name="${name}"]`)!;
const sent = (name: string) => core.calls.filter((c) => c.name === name).map((c) => c.args);

describe('通讯录同步', () => {
  it('connects, lists the books, syncs the chosen one and tells what happened', async () => {
    const root = await mount(<CardDavSection />);
    await type(field(root, 'carddav_url'), ' https://dav.example.org/ ');
    await type(field(root, 'carddav_username'), 'alice');
    await type(field(root, 'carddav_password'), '秘密');
    await click(button(root, '连接'));
    expect(sent('carddav_discover')).toEqual([{ url: 'https://dav.example.org/', username: 'alice', password: '秘密' }]);
    await click(button(root, '联系人'));
    expect(sent('carddav_set_account')).toEqual([
      { url: 'https://dav.example.org/', username: 'alice', password: '秘密', addressbook: '/alice/contacts/' },
    ]);
    expect(sent('carddav_sync')).toEqual([{}]);
    expect(root.querySelector('.carddav-last')?.textContent).toMatch(/^上次同步：今天 \d\d:\d\d，更新 3 人$/);
    expect(root.querySelector('.carddav-conflicts')?.textContent).toBe(
      '2 位联系人的信息在两边都改过，通讯录的值已记在备注里',
    );
    expect(root.textContent).not.toContain('秘密');
    await click(button(root, '停止同步'));
    expect(sent('carddav_remove_account')).toEqual([{}]);
    expect(field(root, 'carddav_url')).not.toBeNull();
  });

  it('shows why a connection failed and keeps what was typed', async () => {
    core.handlers.carddav_discover = fail('用户名或密码错误');
    const root = await mount(<CardDavSection />);
    await type(field(root, 'carddav_url'), 'https://dav.example.org/');
    await click(button(root, '连接'));
    expect(root.querySelector('.carddav-error')?.textContent).toBe('用户名或密码错误');
    expect(field(root, 'carddav_url').value).toBe('https://dav.example.org/');
  });

  it('shows the last failure of a connected account in plain words', async () => {
    account = { ...ACCOUNT, last_error: '无法连接服务器: 连接超时' };
    const root = await mount(<CardDavSection />);
    expect(root.querySelector('.carddav-error')?.textContent).toBe('同步失败：无法连接服务器: 连接超时');
    expect(button(root, '立即同步')).toBeDefined();
  });
});

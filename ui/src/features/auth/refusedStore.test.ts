import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { appStore, resetAppStore } from '../../store/appStore';
import { fail, type FakeCore, flush, installFakeCore } from '../../test/fakeInvoke';
import { click, mountWith, unmount } from '../../test/render';
import { mountRefusedStore } from './refusedStore';

let core: FakeCore;
beforeEach(() => {
  resetAppStore();
  core = installFakeCore({
    set_store_aside: () => ({ setAside: 'kinloom.db.set-aside-20270105-010203' }),
  });
});
afterEach(() => {
  unmount();
  core.uninstall();
});

const refusal = { reason: '不是 Kinloom 的数据文件', file: 'kinloom.db' };

function mount() {
  const started = vi.fn();
  const root = mountWith((r) => mountRefusedStore(r, refusal, { started }));
  return { root, started };
}

describe('a start that could not open the store file', () => {
  it('is told apart by the host only after the first request failed', async () => {
    core.handlers.check_has_master_password = fail('invoke refused: the store is not open', 'refused');
    core.handlers.get_store_refusal = () => refusal;
    await appStore.getState().init();
    expect(appStore.getState()).toMatchObject({ view: 'refused', refusal, loading: false, error: null });
    expect(core.names()).toEqual(['check_has_master_password', 'get_store_refusal']);
  });

  it('shows the reason and sets the file aside on request', async () => {
    const { root, started } = mount();
    const shown = await root;
    expect(shown.querySelector('.refused-reason')?.textContent).toBe('数据文件 kinloom.db 无法使用：不是 Kinloom 的数据文件');
    await click(shown.querySelector('.refused-aside'));
    await flush();
    expect(core.names()).toEqual(['set_store_aside']);
    expect(started).toHaveBeenCalledTimes(1);
  });
});

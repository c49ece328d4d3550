import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { deferred, installFakeCore, type FakeCore } from '../test/fakeInvoke';
import { mountWith, settle, unmount } from '../test/render';
import { appStore, resetAppStore } from '../store/appStore';
import { startApp } from './shell';
import { BUSY_DELAY_MS } from './busy';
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
  vi.useRealTimers();
  unmount();
  core.uninstall();
});

describe('BusyIndicator', () => {
  it('says work is going on only while a command takes long, then goes', async () => {
    const root = await mountWith(startApp);
    await settle();
    const gate = deferred();
    core.handlers.wipe_all_data = () => gate.promise;
    vi.useFakeTimers();
    const done = appStore.getState().wipeAllData();
    await vi.advanceTimersByTimeAsync(BUSY_DELAY_MS / 2);
    expect(root.querySelector('.busy-indicator')).toBeNull();
    await vi.advanceTimersByTimeAsync(BUSY_DELAY_MS);
    expect(root.querySelector('.busy-indicator')?.textContent).toBe('正在处理…');
    gate.resolve(null);
    await done;
    await vi.advanceTimersByTimeAsync(10);
    expect(root.querySelector('.busy-indicator')).toBeNull();
  });
});

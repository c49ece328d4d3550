import { render } from 'preact';
import { act } from 'preact/test-utils';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { appStore, resetAppStore } from '../../store/appStore';
import { installFakeCore, type FakeCore } from '../../test/fakeInvoke';
import { AutoLock } from './AutoLock';

// Own mounting: the shared helpers wait on real timers, which are faked here.
let core: FakeCore;
let host: HTMLElement;
beforeEach(() => {
  vi.useFakeTimers();
  resetAppStore();
  appStore.setState({ loading: false, view: 'main' });
  core = installFakeCore();
  host = document.createElement('div');
  document.body.appendChild(host);
});
afterEach(() => {
  render(null, host);
  host.remove();
  core.uninstall();
  vi.useRealTimers();
});

async function start(savedMinutes: number) {
  core.handlers.get_settings = () => ({ auto_lock_minutes: savedMinutes, default_relation_type: '朋友' });
  await act(async () => {
    render(<AutoLock />, host);
  });
  await act(async () => {
    await vi.advanceTimersByTimeAsync(0);
  });
}

async function idle(ms: number) {
  await act(async () => {
    await vi.advanceTimersByTimeAsync(ms);
  });
}

const locks = () => core.names().filter((n) => n === 'lock').length;

describe('auto-lock', () => {
  it('loads the settings as soon as the main view opens', async () => {
    await start(5);
    expect(core.names()).toContain('get_settings');
    expect(appStore.getState().settings.auto_lock_minutes).toBe(5);
  });

  it('locks after the saved minutes without activity and shows the unlock screen', async () => {
    await start(2);
    await idle(2 * 60_000 - 1);
    expect(locks()).toBe(0);
    await idle(1);
    expect(locks()).toBe(1);
    expect(appStore.getState().view).toBe('unlock');
  });

  it.each([
    ['a key', () => new KeyboardEvent('keydown', { key: 'a', bubbles: true })],
    ['a pointer move', () => new MouseEvent('pointermove', { bubbles: true })],
    ['a click', () => new MouseEvent('pointerdown', { bubbles: true })],
    ['the wheel', () => new WheelEvent('wheel', { bubbles: true })],
  ])('%s restarts the idle time', async (_name, event) => {
    await start(1);
    await idle(50_000);
    document.body.dispatchEvent(event());
    await idle(50_000);
    expect(locks()).toBe(0);
    await idle(10_000);
    expect(locks()).toBe(1);
  });

  it.each([0, -1])('never locks with %d minutes', async (minutes) => {
    await start(minutes);
    await idle(24 * 60 * 60_000);
    expect(locks()).toBe(0);
    expect(appStore.getState().view).toBe('main');
  });

  it('follows a newly saved time', async () => {
    await start(0);
    await act(async () => {
      await appStore.getState().saveSettings({ auto_lock_minutes: 1, default_relation_type: '朋友' });
    });
    await idle(60_000);
    expect(locks()).toBe(1);
  });

  it('stops watching once the main view is gone', async () => {
    await start(1);
    render(null, host);
    await idle(10 * 60_000);
    expect(locks()).toBe(0);
  });

  it('warns 即将自动锁定 thirty seconds before, and 继续使用 puts the lock off', async () => {
    await start(2);
    await idle(90_000 - 1);
    expect(host.querySelector('.autolock-warning')).toBeNull();
    await idle(1);
    expect(host.querySelector('.autolock-warning span')?.textContent).toBe('即将自动锁定');
    const button = host.querySelector<HTMLButtonElement>('.autolock-continue')!;
    expect(button.textContent?.trim()).toBe('继续使用');
    await act(async () => {
      button.dispatchEvent(new MouseEvent('pointerdown', { bubbles: true }));
      button.click();
    });
    expect(host.querySelector('.autolock-warning')).toBeNull();
    await idle(60_000);
    expect(locks()).toBe(0);
    await idle(30_000);
    expect(host.querySelector('.autolock-warning')).not.toBeNull();
    await idle(30_000);
    expect(locks()).toBe(1);
  });
});

import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { idleDelayMs, startIdleWatch } from './idleWatch';

describe('idle delay', () => {
  it.each([
    [5, 300_000],
    [1, 60_000],
    [0, null],
    [-1, null],
    [-2147483648, null],
    [Number.NaN, null],
  ])('%d minutes wait %s ms', (minutes, ms) => {
    expect(idleDelayMs(minutes)).toBe(ms);
  });
});

describe('idle watch', () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  it('fires once after the delay without activity', () => {
    const onIdle = vi.fn();
    startIdleWatch(60_000, onIdle);
    vi.advanceTimersByTime(59_999);
    expect(onIdle).not.toHaveBeenCalled();
    vi.advanceTimersByTime(1);
    expect(onIdle).toHaveBeenCalledTimes(1);
    vi.advanceTimersByTime(10 * 60_000);
    expect(onIdle).toHaveBeenCalledTimes(1);
  });

  it('counts the delay from the last activity', () => {
    const onIdle = vi.fn();
    const watch = startIdleWatch(60_000, onIdle);
    vi.advanceTimersByTime(50_000);
    watch.activity();
    vi.advanceTimersByTime(59_000);
    expect(onIdle).not.toHaveBeenCalled();
    watch.activity();
    vi.advanceTimersByTime(59_999);
    expect(onIdle).not.toHaveBeenCalled();
    vi.advanceTimersByTime(1);
    expect(onIdle).toHaveBeenCalledTimes(1);
  });

  it('never fires once disposed', () => {
    const onIdle = vi.fn();
    startIdleWatch(1_000, onIdle).dispose();
    vi.advanceTimersByTime(10_000);
    expect(onIdle).not.toHaveBeenCalled();
  });

  it('waits out delays longer than one timer can hold', () => {
    const onIdle = vi.fn();
    const delay = idleDelayMs(2_147_483_647)!;
    startIdleWatch(delay, onIdle);
    vi.advanceTimersByTime(2_147_483_647);
    expect(onIdle).not.toHaveBeenCalled();
    vi.advanceTimersByTime(delay - 2_147_483_647);
    expect(onIdle).toHaveBeenCalledTimes(1);
  });

  it('fires at once when a late timer finds the time already passed', () => {
    const onIdle = vi.fn();
    startIdleWatch(60_000, onIdle);
    // The machine slept: the clock jumps without timers running in between.
    vi.setSystemTime(Date.now() + 3_600_000);
    vi.advanceTimersByTime(60_000);
    expect(onIdle).toHaveBeenCalledTimes(1);
  });
});

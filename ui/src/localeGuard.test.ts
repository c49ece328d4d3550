import { afterEach, describe, expect, it, vi } from 'vitest';

afterEach(() => {
  delete (navigator as unknown as Record<string, unknown>).language;
  vi.resetModules();
});

describe('locale guard', () => {
  it.each([
    ['C', 'zh-CN'],
    ['en-US', 'en-US'],
  ])('makes navigator.language %s usable: %s', async (given, kept) => {
    Object.defineProperty(navigator, 'language', { value: given, configurable: true });
    await import('./localeGuard');
    expect(navigator.language).toBe(kept);
    expect(() => new Intl.NumberFormat(navigator.language)).not.toThrow();
  });
});

import { describe, expect, it, vi } from 'vitest';
import { chunk } from './chunk';

describe('chunk', () => {
  it('asks once and keeps the value', async () => {
    const importer = vi.fn(async () => 'module');
    const c = chunk(importer);
    expect(c.loaded()).toBeNull();
    const [a, b] = await Promise.all([c.load(), c.load()]);
    expect([a, b, c.loaded()]).toEqual(['module', 'module', 'module']);
    await c.load();
    expect(importer).toHaveBeenCalledTimes(1);
  });

  it('asks again after a failed load', async () => {
    const importer = vi.fn().mockRejectedValueOnce(new Error('gone')).mockResolvedValueOnce('module');
    const c = chunk(importer);
    await expect(c.load()).rejects.toThrow('gone');
    expect(c.loaded()).toBeNull();
    expect(await c.load()).toBe('module');
    expect(importer).toHaveBeenCalledTimes(2);
  });
});

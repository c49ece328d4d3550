import { describe, expect, it } from 'vitest';
import themeCss from './theme.css?raw';

// Custom properties declared directly in `block` (one `--name: value;` per line).
function properties(block: string): Map<string, string> {
  const found = new Map<string, string>();
  for (const m of block.matchAll(/(--[a-z-]+)\s*:\s*([^;]+);/g)) found.set(m[1], m[2].trim());
  return found;
}

const darkStart = themeCss.indexOf('@media (prefers-color-scheme: dark)');
const light = properties(themeCss.slice(0, darkStart));
const dark = properties(themeCss.slice(darkStart, themeCss.indexOf('/* Base rules */')));

// Every screen is coloured through these; the radii are shared by both schemes.
const THEME: [name: string, light: string, dark: string | null][] = [
  ['--bg-primary', '#ffffff', '#1c1c1e'],
  ['--bg-secondary', '#f5f5f7', '#2c2c2e'],
  ['--bg-tertiary', '#e8e8ed', '#3a3a3c'],
  ['--text-primary', '#1d1d1f', '#f5f5f7'],
  ['--text-secondary', '#6e6e73', '#98989d'],
  ['--text-tertiary', '#6e6e73', '#98989d'],
  ['--accent', '#5856d6', '#5e5ce6'],
  ['--accent-light', '#eeeeff', '#2a2a4a'],
  ['--accent-hover', '#4a48c4', '#6664ee'],
  ['--accent-text', '#5856d6', '#9d9bff'],
  ['--border', '#86868b', '#7c7c80'],
  ['--border-light', '#e5e5ea', '#3a3a3c'],
  ['--shadow-lg', '0 8px 32px rgba(0, 0, 0, .12)', '0 8px 32px rgba(0, 0, 0, .4)'],
  ['--shadow-card', '0 2px 8px rgba(0, 0, 0, .06)', '0 2px 8px rgba(0, 0, 0, .2)'],
  ['--radius', '8px', null],
  ['--radius-sm', '6px', null],
  ['--radius-lg', '12px', null],
  ['--danger', '#d70015', '#ff453a'],
  ['--danger-bg', '#fff2f1', '#3a1c1a'],
  ['--success-bg', '#e8f8ed', '#1a3a24'],
  ['--warning', '#ff9500', '#ff9f0a'],
  ['--warning-bg', '#fff8e6', '#3a2e1a'],
  ['--info', '#007aff', '#0a84ff'],
  ['--info-bg', '#e5f1ff', '#1a2a3a'],
  ['--link-text', '#0062cc', '#4da3ff'],
  ['--warning-text', '#b25000', '#ffb340'],
  ['--danger-text', '#d70015', '#ff6961'],
];

describe('theme properties', () => {
  it.each(THEME)('%s is %s in light and %s in dark', (name, lightValue, darkValue) => {
    expect(light.get(name)).toBe(lightValue);
    // The radii are left to the light declaration so the schemes cannot drift.
    expect(dark.get(name) ?? null).toBe(darkValue);
  });

  it('declares nothing beyond the table', () => {
    const names = new Set(THEME.map(([n]) => n));
    expect([...light.keys()].filter((n) => !names.has(n))).toEqual([]);
    expect([...dark.keys()].filter((n) => !names.has(n))).toEqual([]);
  });

  it('switches to the dark set through the system colour scheme', () => {
    expect(darkStart).toBeGreaterThan(0);
    expect(themeCss.slice(darkStart)).toMatch(/^@media \(prefers-color-scheme: dark\)\s*{\s*:root\s*{/);
  });
});

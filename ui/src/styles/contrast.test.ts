import { describe, expect, it } from 'vitest';
import themeCss from './theme.css?raw';

// WCAG 2.1 contrast of each text and boundary against what it sits on,
// computed from the theme's own tables so a later change cannot slip below.

function properties(block: string): Map<string, string> {
  const found = new Map<string, string>();
  for (const m of block.matchAll(/(--[a-z-]+)\s*:\s*([^;]+);/g)) found.set(m[1], m[2].trim());
  return found;
}

const darkStart = themeCss.indexOf('@media (prefers-color-scheme: dark)');
const light = properties(themeCss.slice(0, darkStart));
const dark = new Map([...light, ...properties(themeCss.slice(darkStart, themeCss.indexOf('/* Base rules */')))]);

function channel(c: number): number {
  const s = c / 255;
  return s <= 0.03928 ? s / 12.92 : ((s + 0.055) / 1.055) ** 2.4;
}

function luminance(hex: string): number {
  const h = hex.replace('#', '');
  const full = h.length === 3 ? [...h].map((c) => c + c).join('') : h;
  const [r, g, b] = [0, 2, 4].map((i) => channel(parseInt(full.slice(i, i + 2), 16)));
  return 0.2126 * r + 0.7152 * g + 0.0722 * b;
}

function contrast(a: string, b: string): number {
  const [hi, lo] = [luminance(a), luminance(b)].sort((x, y) => y - x);
  return (hi + 0.05) / (lo + 0.05);
}

describe('the contrast formula', () => {
  it.each([
    ['#000000', '#ffffff', 21],
    ['#ffffff', '#ffffff', 1],
    ['#777777', '#ffffff', 4.48],
  ])('%s on %s is %d:1', (a, b, ratio) => {
    expect(contrast(a, b)).toBeCloseTo(ratio, 2);
  });
});

const WHITE = '#ffffff';
// [foreground, background, what it is]; names are theme properties, or a literal colour.
const TEXT: [string, string, string][] = [
  ['--text-primary', '--bg-primary', 'page text'],
  ['--text-primary', '--bg-secondary', 'card and sidebar text'],
  ['--text-secondary', '--bg-primary', 'labels'],
  ['--text-secondary', '--bg-secondary', 'card second lines, sidebar entries'],
  ['--text-tertiary', '--bg-primary', 'dates, hints'],
  ['--text-tertiary', '--bg-secondary', 'dates on cards, the lock row'],
  ['--accent-text', '--bg-primary', 'types beside names'],
  ['--accent-text', '--bg-secondary', 'types on cards'],
  ['--accent-text', '--accent-light', 'chips, the active sidebar entry'],
  [WHITE, '--accent', 'the save buttons'],
  ['--danger', '--danger-bg', 'the error banner'],
  ['--text-primary', '--danger-bg', 'a failed save in a dialog'],
  ['--text-primary', '--success-bg', 'the saved notice'],
  ['--link-text', '--bg-primary', 'action links on the page'],
  ['--link-text', '--bg-secondary', 'action links on cards'],
  ['--danger-text', '--bg-secondary', '已超期 on a reminder row'],
  ['--warning-text', '--warning-bg', '今天 on its row'],
  ['--text-primary', '--bg-tertiary', 'the inactive segment'],
];
const BOUNDARY: [string, string, string][] = [
  ['--border', '--bg-primary', 'fields on the page'],
  ['--border', '--bg-secondary', 'fields and buttons on grey'],
  ['--border', '--bg-secondary', 'the sidebar edge'],
  ['--accent', '--bg-primary', 'the focus ring'],
  ['--danger', '--bg-secondary', 'the delete glyph on a card'],
];

describe.each([
  ['light', light],
  ['dark', dark],
])('%s scheme', (_scheme, theme) => {
  const colour = (v: string) => (v.startsWith('--') ? theme.get(v)! : v);
  it.each(TEXT)('text %s on %s (%s) reaches 4.5:1', (fg, bg) => {
    expect(contrast(colour(fg), colour(bg))).toBeGreaterThanOrEqual(4.5);
  });
  it.each(BOUNDARY)('boundary %s on %s (%s) reaches 3:1', (fg, bg) => {
    expect(contrast(colour(fg), colour(bg))).toBeGreaterThanOrEqual(3);
  });
});

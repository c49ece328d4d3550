// The colours an avatar is drawn in: its stored colour, and the initial in
// white or near-black, whichever reads better. Where neither reaches 4.5:1
// (the mid blues and purples), the stored colour is drawn a shade darker
// until white does; the stored colour itself never changes.

const DARK_TEXT = '#1d1d1f';
const WHITE = '#ffffff';
const AA = 4.5;

function rgb(hex: string): [number, number, number] | null {
  const m = /^#([0-9a-f]{3}|[0-9a-f]{6})$/i.exec(hex.trim());
  if (!m) return null;
  const h = m[1].length === 3 ? [...m[1]].map((c) => c + c).join('') : m[1];
  return [0, 2, 4].map((i) => parseInt(h.slice(i, i + 2), 16)) as [number, number, number];
}

const channel = (c: number) => {
  const s = c / 255;
  return s <= 0.03928 ? s / 12.92 : ((s + 0.055) / 1.055) ** 2.4;
};
const luminance = ([r, g, b]: [number, number, number]) => 0.2126 * channel(r) + 0.7152 * channel(g) + 0.0722 * channel(b);
export function contrast(a: [number, number, number], b: [number, number, number]): number {
  const [hi, lo] = [luminance(a), luminance(b)].sort((x, y) => y - x);
  return (hi + 0.05) / (lo + 0.05);
}

const hex = (c: [number, number, number]) => `#${c.map((v) => Math.round(v).toString(16).padStart(2, '0')).join('')}`;

const known = new Map<string, { background: string; text: string }>();

export function avatarColours(color: string): { background: string; text: string } {
  const cached = known.get(color);
  if (cached) return cached;
  const base = rgb(color);
  let shown: { background: string; text: string };
  if (!base) {
    // Not a colour we can read (a value another tool wrote): drawn as given.
    shown = { background: color, text: WHITE };
  } else {
    const white = rgb(WHITE)!;
    const dark = rgb(DARK_TEXT)!;
    if (contrast(base, white) >= AA) shown = { background: color, text: WHITE };
    else if (contrast(base, dark) >= AA) shown = { background: color, text: DARK_TEXT };
    else {
      let c = base;
      while (contrast(c, white) < AA) c = c.map((v) => v * 0.95) as [number, number, number];
      shown = { background: hex(c), text: WHITE };
    }
  }
  known.set(color, shown);
  return shown;
}

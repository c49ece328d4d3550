// The glyphs the setup and lock screens draw, as markup: those screens are
// built without rendering components, so the first screen runs as little
// script as it can. The shapes are Lucide's (ISC), the same ones <Glyph>
// draws; glyphMarkup.test.tsx checks that both give the same element.
type Shape = [tag: string, attributes: Record<string, string>];

const SHAPES = {
  network: [
    ['rect', { x: '16', y: '16', width: '6', height: '6', rx: '1' }],
    ['rect', { x: '2', y: '16', width: '6', height: '6', rx: '1' }],
    ['rect', { x: '9', y: '2', width: '6', height: '6', rx: '1' }],
    ['path', { d: 'M5 16v-3a1 1 0 0 1 1-1h12a1 1 0 0 1 1 1v3' }],
    ['path', { d: 'M12 12V8' }],
  ],
  eye: [
    ['path', { d: 'M2.062 12.348a1 1 0 0 1 0-.696 10.75 10.75 0 0 1 19.876 0 1 1 0 0 1 0 .696 10.75 10.75 0 0 1-19.876 0' }],
    ['circle', { cx: '12', cy: '12', r: '3' }],
  ],
  crossedEye: [
    ['path', { d: 'M10.733 5.076a10.744 10.744 0 0 1 11.205 6.575 1 1 0 0 1 0 .696 10.747 10.747 0 0 1-1.444 2.49' }],
    ['path', { d: 'M14.084 14.158a3 3 0 0 1-4.242-4.242' }],
    ['path', { d: 'M17.479 17.499a10.75 10.75 0 0 1-15.417-5.151 1 1 0 0 1 0-.696 10.75 10.75 0 0 1 4.446-5.143' }],
    ['path', { d: 'm2 2 20 20' }],
  ],
} satisfies Record<string, Shape[]>;

// Lucide's names for them, which its class names carry.
const LUCIDE_NAMES: Record<MarkupGlyphName, string> = { network: 'network', eye: 'eye', crossedEye: 'eye-off' };

export type MarkupGlyphName = keyof typeof SHAPES;

// Every value here is one of ours (no text from outside), so no escaping is needed.
export function glyphMarkup(name: MarkupGlyphName, size: number, color = 'currentColor'): string {
  const shapes = (SHAPES[name] as Shape[])
    .map(([tag, attributes]) => {
      const list = Object.entries(attributes)
        .map(([key, value]) => ` ${key}="${value}"`)
        .join('');
      return `<${tag}${list}></${tag}>`;
    })
    .join('');
  return (
    `<svg xmlns="http://www.w3.org/2000/svg" width="${size}" height="${size}" viewBox="0 0 24 24" fill="none"` +
    ` stroke="${color}" stroke-width="2" stroke-linecap="round" stroke-linejoin="round" aria-hidden="true"` +
    ` class="lucide lucide-${LUCIDE_NAMES[name]}">${shapes}</svg>`
  );
}

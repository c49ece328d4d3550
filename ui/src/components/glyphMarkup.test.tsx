import { afterEach, describe, expect, it } from 'vitest';
import { mount, unmount } from '../test/render';
import { glyphMarkup, type MarkupGlyphName } from './glyphMarkup';
import { Glyph } from './icons';

afterEach(unmount);

// The markup must draw what the component draws, attributes and shapes alike,
// so a newer Lucide cannot leave the two screens with different glyphs.
function described(svg: Element) {
  const attributes = (el: Element) =>
    Object.fromEntries(Array.from(el.attributes, (a) => [a.name, a.value]).sort(([a], [b]) => a.localeCompare(b)));
  return { ...attributes(svg), shapes: Array.from(svg.children, (c) => [c.tagName, attributes(c)]) };
}

describe('glyphMarkup', () => {
  it.each<[MarkupGlyphName, number, string | undefined]>([
    ['network', 48, 'var(--accent)'],
    ['eye', 18, undefined],
    ['crossedEye', 18, undefined],
  ])('%s at %i draws what <Glyph> draws', async (name, size, color) => {
    const root = await mount(<Glyph name={name} size={size} color={color} />);
    const template = document.createElement('template');
    template.innerHTML = glyphMarkup(name, size, color);
    expect(described(template.content.firstElementChild!)).toEqual(described(root.querySelector('svg')!));
  });
});

import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { appStore, resetAppStore } from '../../store/appStore';
import { mount, unmount } from '../../test/render';
import { CARD_FONTS, firstCardsText, useWarmCardFonts, warmCardFonts } from './warmCardFonts';
import { contact } from '../../test/records';

// Records what the warm-up box held at the moment its layout was forced.
function watchLayouts() {
  const seen: { box: HTMLElement; html: string }[] = [];
  const original = Element.prototype.getBoundingClientRect;
  vi.spyOn(Element.prototype, 'getBoundingClientRect').mockImplementation(function (this: Element) {
    const box = this.parentElement as HTMLElement;
    if (box?.getAttribute('aria-hidden') === 'true') seen.push({ box, html: box.outerHTML });
    return original.call(this);
  });
  return seen;
}

beforeEach(() => resetAppStore());
afterEach(() => {
  unmount();
  vi.unstubAllGlobals();
});

describe('warmCardFonts', () => {
  it('lays out the text in every card font in a hidden, class-less box and leaves the document as it was', () => {
    const before = document.body.innerHTML;
    const seen = watchLayouts();
    warmCardFonts(document, '张三 Acme');
    expect(seen).toHaveLength(1);
    const { box, html } = seen[0];
    expect(box.style.visibility).toBe('hidden');
    expect(html).not.toContain('class=');
    const lines = Array.from(box.children) as HTMLElement[];
    expect(lines.map((l) => [parseFloat(l.style.fontSize), Number(l.style.fontWeight)])).toEqual(CARD_FONTS);
    for (const line of lines) expect(line.textContent).toContain('张三 Acme');
    expect(document.body.innerHTML).toBe(before);
  });

  it('takes the texts of the first cards only', () => {
    const many = Array.from({ length: 30 }, (_, i) => contact(String(i), `n${i}`, { company: `c${i}`, tags: `t${i}` }));
    const text = firstCardsText(many);
    expect(text).toContain('n0 c0 t0');
    expect(text).toContain('n19 c19 t19');
    expect(text).not.toContain('n20');
  });
});

function Warm() {
  useWarmCardFonts();
  return null;
}

describe('useWarmCardFonts', () => {
  // Without an idle callback the warm-up waits 200 ms.
  beforeEach(() => vi.stubGlobal('requestIdleCallback', undefined));
  const later = () => new Promise((resolve) => setTimeout(resolve, 300));

  it('warms once, after the first contact list arrives', async () => {
    const seen = watchLayouts();
    await mount(<Warm />);
    await later();
    expect(seen).toHaveLength(0);
    appStore.setState({ contacts: [contact('a', '王伟')] });
    appStore.setState({ contacts: [contact('a', '王伟'), contact('b', '李四')] });
    await later();
    expect(seen).toHaveLength(1);
    expect(seen[0].html).toContain('王伟');
    expect(seen[0].html).not.toContain('李四');
  });

  it('does nothing once the view is gone', async () => {
    const seen = watchLayouts();
    appStore.setState({ contacts: [contact('a', '王伟')] });
    await mount(<Warm />);
    unmount();
    appStore.setState({ contacts: [contact('b', '李四')] });
    await later();
    expect(seen).toHaveLength(0);
  });
});

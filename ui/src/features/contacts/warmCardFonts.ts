import { useEffect } from 'preact/hooks';
import type { Contact } from '../../api/types';
import { appStore } from '../../store/appStore';
import { companyLine } from './contactForm';

// The first layout of a text size and weight under the body's long font stack
// pays for resolving every family in it (and the fallback for Chinese). The
// contact cards use sizes no other screen shows, so their first render paid
// that too. Laying out a line of text in each of them once, at idle time after
// the main view opens, moves that cost off the contacts page's first render.
//
// The box is built, laid out and removed within one task: it is never painted,
// never seen by a query, and carries no class a page or a test selects on.

// [font-size px, font-weight] of the card's texts: name, company line, tag chip, avatar initial.
export const CARD_FONTS: readonly (readonly [number, number])[] = [
  [14, 600],
  [12, 400],
  [11, 400],
  [16, 600],
];
const SAMPLE = 'Aa 0 王伟 客户';

export function warmCardFonts(doc: Document = document, text = ''): void {
  const body = doc.body;
  if (!body) return;
  const box = doc.createElement('div');
  box.setAttribute('aria-hidden', 'true');
  box.style.position = 'fixed';
  box.style.left = '-10000px';
  box.style.top = '0';
  box.style.visibility = 'hidden';
  box.style.pointerEvents = 'none';
  for (const [size, weight] of CARD_FONTS) {
    const line = doc.createElement('div');
    line.style.fontSize = `${size}px`;
    line.style.fontWeight = String(weight);
    line.textContent = SAMPLE + text;
    box.appendChild(line);
  }
  body.appendChild(box);
  try {
    // Reading a size forces style and layout of the lines now.
    void (box.lastChild as HTMLElement).getBoundingClientRect();
  } finally {
    box.remove();
  }
}

type IdleWindow = Window & { requestIdleCallback?: (cb: () => void, opts?: { timeout: number }) => number };

// Runs warmCardFonts once the window is idle; returns a cancel function.
export function warmCardFontsWhenIdle(text = '', win: Window = window): () => void {
  const idle = (win as IdleWindow).requestIdleCallback;
  if (idle) {
    const id = idle.call(win, () => warmCardFonts(win.document, text), { timeout: 250 });
    return () => (win as Window & { cancelIdleCallback: (id: number) => void }).cancelIdleCallback(id);
  }
  const id = win.setTimeout(() => warmCardFonts(win.document, text), 200);
  return () => win.clearTimeout(id);
}

// The texts of the cards the contacts page shows first, so their glyphs are ready too.
const FIRST_CARDS = 20;
export function firstCardsText(contacts: readonly Contact[]): string {
  return contacts
    .slice(0, FIRST_CARDS)
    .map((c) => `${c.name} ${companyLine(c)} ${c.tags}`)
    .join(' ');
}

// Warms once per main view, as soon as a contact list has arrived; leaving
// the view first cancels it. Watches the store without re-rendering the view.
export function useWarmCardFonts(): void {
  useEffect(() => {
    let cancel: (() => void) | null = null;
    let unsubscribe: (() => void) | null = null;
    const start = (contacts: readonly Contact[]) => {
      if (cancel || contacts.length === 0) return;
      cancel = warmCardFontsWhenIdle(firstCardsText(contacts));
      unsubscribe?.();
    };
    unsubscribe = appStore.subscribe((s) => start(s.contacts));
    start(appStore.getState().contacts);
    return () => {
      unsubscribe?.();
      cancel?.();
    };
  }, []);
}

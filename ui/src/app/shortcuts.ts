import { useEffect, useRef } from 'preact/hooks';
import { appStore, errorText } from '../store/appStore';
import { requestPage } from '../store/pageRequests';
import { NAV_ITEMS } from './navItems';

export type ShortcutAction = 'quick-find' | 'new' | 'find' | 'lock' | 'shortcuts' | `page-${number}`;

// The action of a key press, or null: Ctrl with one key, nothing else held.
export function actionOfKey(e: Pick<KeyboardEvent, 'key' | 'ctrlKey' | 'altKey' | 'metaKey' | 'shiftKey'>): ShortcutAction | null {
  if (!e.ctrlKey || e.altKey || e.metaKey) return null;
  const key = e.key.toLowerCase();
  if (key === '/') return 'shortcuts';
  if (e.shiftKey) return null;
  switch (key) {
    case 'k':
      return 'quick-find';
    case 'n':
      return 'new';
    case 'f':
      return 'find';
    case 'l':
      return 'lock';
  }
  // Ctrl+1… for the pages in their order.
  const page = Number(key);
  return Number.isInteger(page) && page >= 1 && page <= Math.min(NAV_ITEMS.length, 9) ? `page-${page}` : null;
}

// The page's search field: the first text field or list filter it shows.
function focusPageSearch() {
  const field = document.querySelector<HTMLElement>(
    '.page-area input[type="text"], .page-area input[type="search"], .page-area select',
  );
  field?.focus();
}

// The pages with something to make.
const NEW_ON = new Set(['contacts', 'relations', 'interactions']);

const dialogOpen = () => document.querySelector('[role="dialog"]') !== null;

interface Openers {
  quickFind: () => void;
  shortcuts: () => void;
}

export function runShortcut(action: ShortcutAction, open: Openers): void {
  const state = appStore.getState();
  if (action === 'lock') {
    state.lock().catch((e: unknown) => appStore.setState({ error: errorText(e) }));
    return;
  }
  // Page actions wait while a dialog is open: it has the keyboard.
  if (dialogOpen()) return;
  if (action === 'quick-find') open.quickFind();
  else if (action === 'shortcuts') open.shortcuts();
  else if (action === 'new') {
    if (NEW_ON.has(state.page)) requestPage({ kind: 'new' });
  }
  else if (action === 'find') focusPageSearch();
  else state.setPage(NAV_ITEMS[Number(action.slice(5)) - 1].id);
}

// Keys pressed in the document, and the menu's items, which the window sends
// as a "kinloom-menu" event naming the action (its accelerators take the
// keys before the page sees them).
export function useShortcuts(open: Openers): void {
  const openers = useRef(open);
  openers.current = open;
  useEffect(() => {
    const onKey = (e: KeyboardEvent) => {
      const action = actionOfKey(e);
      if (!action) return;
      e.preventDefault();
      runShortcut(action, openers.current);
    };
    const onMenu = (e: Event) => {
      const action = (e as CustomEvent<string>).detail as ShortcutAction;
      runShortcut(action, openers.current);
    };
    window.addEventListener('keydown', onKey);
    document.addEventListener('kinloom-menu', onMenu);
    return () => {
      window.removeEventListener('keydown', onKey);
      document.removeEventListener('kinloom-menu', onMenu);
    };
  }, []);
}

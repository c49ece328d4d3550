import { useEffect } from 'preact/hooks';
import { focusableIn } from './Dialog';

// An overlay gives the focus back where it was when it opened (the button or
// field the user was on), if that is still in the document.
export function useFocusReturn(): void {
  useEffect(() => {
    const before = document.activeElement as HTMLElement | null;
    return () => {
      if (before && before !== document.body && document.contains(before)) before.focus();
    };
  }, []);
}

// Tab and Shift+Tab move among the focusable elements inside `root` only.
export function keepTabInside(e: KeyboardEvent, root: HTMLElement | null): void {
  if (e.key !== 'Tab' || !root) return;
  const items = focusableIn(root);
  e.preventDefault();
  if (items.length === 0) return;
  const at = items.indexOf(document.activeElement as HTMLElement);
  const next = e.shiftKey ? (at <= 0 ? items.length - 1 : at - 1) : at === items.length - 1 ? 0 : at + 1;
  items[next].focus();
}

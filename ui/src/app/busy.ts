import { appStore } from '../store/appStore';

// Shown only once a command has taken a noticeable time, so quick ones never flash it.
export const BUSY_DELAY_MS = 400;
export const BUSY_TEXT = '正在处理…';

// Calls `show(true)` once commands have been waited on for BUSY_DELAY_MS,
// `show(false)` when none is left. Returns the way to stop watching.
export function watchBusy(show: (shown: boolean) => void): () => void {
  let timer: ReturnType<typeof setTimeout> | undefined;
  let shown = false;
  const follow = (pending: number) => {
    if (pending === 0) {
      clearTimeout(timer);
      timer = undefined;
      if (shown) {
        shown = false;
        show(false);
      }
    } else if (!shown && timer === undefined) {
      timer = setTimeout(() => {
        timer = undefined;
        shown = true;
        show(true);
      }, BUSY_DELAY_MS);
    }
  };
  follow(appStore.getState().pending);
  const stop = appStore.subscribe((s) => follow(s.pending));
  return () => {
    stop();
    clearTimeout(timer);
  };
}

// The notice as a plain element, last in `container`, for the screens that
// are not rendered as components.
export function showBusyIn(container: HTMLElement): () => void {
  let notice: HTMLElement | null = null;
  const stop = watchBusy((shown) => {
    if (shown) {
      notice = document.createElement('div');
      notice.className = 'busy-indicator';
      notice.setAttribute('role', 'status');
      notice.setAttribute('aria-live', 'polite');
      notice.textContent = BUSY_TEXT;
      container.append(notice);
    } else {
      notice?.remove();
      notice = null;
    }
  });
  return () => {
    stop();
    notice?.remove();
  };
}

import { useCallback, useEffect, useRef, useState } from 'preact/hooks';

// An action that runs once at a time: a second click (or Enter) while its
// request is in flight is dropped, and `busy` turns the button off meanwhile.
// The guard is a ref, not the state: a double-click's second event arrives
// before the re-render that disables the button.
// The second click of a double-click (its `detail` counts the clicks) is no
// new request, however quickly the first one was answered.
export const isRepeatClick = (e: MouseEvent): boolean => e.detail > 1;

export function useOnce(): { busy: boolean; once: (action: () => unknown) => Promise<void> } {
  const running = useRef(false);
  const mounted = useRef(true);
  const [busy, setBusy] = useState(false);
  useEffect(
    () => () => {
      mounted.current = false;
    },
    [],
  );
  const once = useCallback(async (action: () => unknown) => {
    if (running.current) return;
    running.current = true;
    setBusy(true);
    try {
      await action();
    } finally {
      running.current = false;
      if (mounted.current) setBusy(false);
    }
  }, []);
  return { busy, once };
}

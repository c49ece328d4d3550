import { useEffect, useState } from 'preact/hooks';
import { useAppStore } from '../store/appStore';

// Shown only once a command has taken a noticeable time, so quick ones never flash it.
export const BUSY_DELAY_MS = 400;

export function BusyIndicator() {
  const pending = useAppStore((s) => s.pending);
  const [shown, setShown] = useState(false);
  useEffect(() => {
    if (pending === 0) {
      setShown(false);
      return;
    }
    const timer = setTimeout(() => setShown(true), BUSY_DELAY_MS);
    return () => clearTimeout(timer);
  }, [pending > 0]);
  if (!shown || pending === 0) return null;
  return (
    <div class="busy-indicator" role="status" aria-live="polite">
      正在处理…
    </div>
  );
}

import { useEffect, useState } from 'preact/hooks';
import { BUSY_TEXT, watchBusy } from './busy';

export function BusyIndicator() {
  const [shown, setShown] = useState(false);
  useEffect(() => watchBusy(setShown), []);
  if (!shown) return null;
  return (
    <div class="busy-indicator" role="status" aria-live="polite">
      {BUSY_TEXT}
    </div>
  );
}

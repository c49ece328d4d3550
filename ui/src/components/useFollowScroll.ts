import { useEffect, useState } from 'preact/hooks';

// A popup placed in the window follows its anchor: while `open`, any scroll
// (a dialog's body, the page) or resize renders again so it is placed anew.
export function useFollowScroll(open: boolean): void {
  const [, setTick] = useState(0);
  useEffect(() => {
    if (!open) return;
    const follow = () => setTick((t) => t + 1);
    window.addEventListener('scroll', follow, true);
    window.addEventListener('resize', follow);
    return () => {
      window.removeEventListener('scroll', follow, true);
      window.removeEventListener('resize', follow);
    };
  }, [open]);
}

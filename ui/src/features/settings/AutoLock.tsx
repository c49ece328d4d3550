import { useEffect } from 'preact/hooks';
import { appStore, errorText, useAppStore } from '../../store/appStore';
import { idleDelayMs, startIdleWatch } from './idleWatch';

// Keyboard and pointer activity anywhere in the window counts; capture phase,
// so controls that stop propagation still count.
const ACTIVITY_EVENTS = ['keydown', 'pointerdown', 'pointermove', 'mousedown', 'mousemove', 'wheel', 'touchstart'] as const;

// Locks the vault after the saved number of minutes without activity while
// the main view is shown; 0 or less never locks. Mounted once by the main
// view, it also loads the settings then, so the saved time applies from the
// start and not only once the settings page has been opened.
export function AutoLock() {
  const minutes = useAppStore((s) => s.settings.auto_lock_minutes);

  useEffect(() => {
    void appStore.getState().loadSettings();
  }, []);

  useEffect(() => {
    const delay = idleDelayMs(minutes);
    if (delay === null) return;
    const watch = startIdleWatch(delay, () => {
      appStore
        .getState()
        .lock()
        .catch((e: unknown) => appStore.setState({ error: errorText(e) }));
    });
    const onActivity = () => watch.activity();
    const options = { capture: true, passive: true };
    for (const type of ACTIVITY_EVENTS) window.addEventListener(type, onActivity, options);
    return () => {
      watch.dispose();
      for (const type of ACTIVITY_EVENTS) window.removeEventListener(type, onActivity, options);
    };
  }, [minutes]);

  return null;
}

import { useEffect, useState } from 'preact/hooks';
import { AUTO_LOCKED_NOTICE, appStore, errorText } from '../../store/appStore';
import { useAppStore } from '../../store/useAppStore';
import { idleDelayMs, startIdleWatch, type IdleWatch } from './idleWatch';

// How long before the lock the notice appears, so typed input is not lost unwarned.
export const WARNING_BEFORE_MS = 30_000;

// Keyboard and pointer activity anywhere in the window counts; capture phase,
// so controls that stop propagation still count.
const ACTIVITY_EVENTS = ['keydown', 'pointerdown', 'pointermove', 'mousedown', 'mousemove', 'wheel', 'touchstart'] as const;

// Locks the vault after the saved number of minutes without activity while
// the main view is shown; 0 or less never locks. Mounted once by the main
// view, it also loads the settings then, so the saved time applies from the
// start and not only once the settings page has been opened.
export function AutoLock() {
  const minutes = useAppStore((s) => s.settings.auto_lock_minutes);
  const [warning, setWarning] = useState(false);

  useEffect(() => {
    void appStore.getState().loadSettings();
  }, []);

  useEffect(() => {
    const delay = idleDelayMs(minutes);
    if (delay === null) return;
    let warn: IdleWatch | null = null;
    let warned = false;
    const armWarning = () => {
      warn?.dispose();
      warn =
        delay > WARNING_BEFORE_MS
          ? startIdleWatch(delay - WARNING_BEFORE_MS, () => {
              warned = true;
              setWarning(true);
            })
          : null;
    };
    armWarning();
    const watch = startIdleWatch(delay, () => {
      appStore
        .getState()
        .lock(AUTO_LOCKED_NOTICE)
        .catch((e: unknown) => appStore.setState({ error: errorText(e) }));
    });
    const onActivity = () => {
      watch.activity();
      warn?.activity();
      if (warned) {
        // Any activity, "继续使用" included, puts the lock off again.
        warned = false;
        setWarning(false);
        armWarning();
      }
    };
    const options = { capture: true, passive: true };
    for (const type of ACTIVITY_EVENTS) window.addEventListener(type, onActivity, options);
    return () => {
      watch.dispose();
      warn?.dispose();
      setWarning(false);
      for (const type of ACTIVITY_EVENTS) window.removeEventListener(type, onActivity, options);
    };
  }, [minutes]);

  if (!warning) return null;
  return (
    <div class="autolock-warning" role="alert">
      <span>即将自动锁定</span>
      <button type="button" class="autolock-continue">
        继续使用
      </button>
    </div>
  );
}

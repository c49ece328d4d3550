import { useEffect, useState } from 'preact/hooks';
import { readPreferences, writePreference } from '../../store/preferences';

// The host reads this preference after each unlock; any value but "on" is off.
export const UNLOCK_NOTICE_PREFERENCE = 'notify.unlock';

// The switch for the desktop notification of today's dates and the people due.
export function UnlockNotificationSwitch() {
  // A fresh object each time, so that going back re-renders and the box
  // the browser already ticked follows.
  const [{ on }, setShown] = useState({ on: false });
  const setOn = (value: boolean) => setShown({ on: value });
  useEffect(() => {
    let live = true;
    void readPreferences().then((prefs) => {
      if (live) setShown({ on: prefs[UNLOCK_NOTICE_PREFERENCE] === 'on' });
    });
    return () => {
      live = false;
    };
  }, []);
  const choose = (next: boolean) => {
    setOn(next);
    void writePreference(UNLOCK_NOTICE_PREFERENCE, next ? 'on' : null).then((stored) => {
      // What is shown stays what is stored.
      if (!stored) setOn(!next);
    });
  };
  return (
    <label class="settings-switch">
      <input type="checkbox" name="notify_unlock" checked={on} onChange={(e) => choose(e.currentTarget.checked)} />
      <span>解锁时发送桌面通知：今天的重要日期和该联系的人</span>
    </label>
  );
}

import { useEffect, useState } from 'preact/hooks';
import { commandClient } from '../../api/commandClient';
import { appStore, errorText } from '../../store/appStore';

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
    commandClient
      .call('get_preferences')
      .then((prefs) => {
        if (live) setOn(prefs[UNLOCK_NOTICE_PREFERENCE] === 'on');
      })
      .catch((e: unknown) => appStore.setState({ error: errorText(e) }));
    return () => {
      live = false;
    };
  }, []);
  const choose = (next: boolean) => {
    setOn(next);
    commandClient.call('set_preference', { key: UNLOCK_NOTICE_PREFERENCE, value: next ? 'on' : null }).catch((e: unknown) => {
      // What is shown stays what is stored.
      setOn(!next);
      appStore.setState({ error: errorText(e) });
    });
  };
  return (
    <label class="settings-switch">
      <input type="checkbox" name="notify_unlock" checked={on} onChange={(e) => choose(e.currentTarget.checked)} />
      <span>解锁时发送桌面通知：今天的重要日期和该联系的人</span>
    </label>
  );
}

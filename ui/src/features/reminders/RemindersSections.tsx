import { useEffect } from 'preact/hooks';
import { useAppStore } from '../../store/useAppStore';
import { KeepInTouchSection } from './KeepInTouchSection';
import { UpcomingSection } from './UpcomingSection';
import { remindersStore } from './remindersStore';
import './reminders.css';

// The dashboard's two reminder sections, asked for again with each new
// dashboard (showing the page, clicking its entry again).
export function RemindersSections() {
  const dashboard = useAppStore((s) => s.dashboard);
  // biome-ignore lint/correctness/useExhaustiveDependencies: each new dashboard reading reads the reminders again.
  useEffect(() => {
    void remindersStore.getState().loadReminders();
  }, [dashboard]);
  return (
    <>
      <KeepInTouchSection />
      <UpcomingSection />
    </>
  );
}

import { inDaysText, monthDay, upcomingTitle, weekdayOf } from './reminderText';
import { useReminders } from './remindersStore';

// "即将到来": the remembered dates of the next 30 days, soonest first.
export function UpcomingSection() {
  const list = useReminders((s) => s.reminders?.upcoming) ?? [];
  return (
    <section class="dashboard-section upcoming">
      <h2 class="dashboard-heading">即将到来</h2>
      {list.length === 0 ? (
        <div class="dashboard-empty">近期没有重要日期</div>
      ) : (
        <div class="reminder-list">
          {list.map((u) => (
            <div class={u.in_days === 0 ? 'reminder-row upcoming-row today' : 'reminder-row upcoming-row'} key={`${u.contact_id} ${u.label} ${u.date}`}>
              <span class="reminder-name">{u.name}</span>
              <span class="reminder-title">{upcomingTitle(u)}</span>
              <span class="reminder-date">{`${monthDay(u.date)} ${weekdayOf(u.date)}`}</span>
              <span class="reminder-when">{inDaysText(u.in_days)}</span>
            </div>
          ))}
        </div>
      )}
    </section>
  );
}

import { useState } from 'preact/hooks';
import type { KeepInTouch } from '../../api/reminderTypes';
import { Dialog } from '../../components';
import { InteractionDialog } from '../interactions/InteractionDialog';
import { dueText } from './reminderText';
import { remindersStore, useReminders } from './remindersStore';

const SHOWN = 10;

function KeepInTouchRow({ k, onRecord }: { k: KeepInTouch; onRecord: (id: string) => void }) {
  const due = dueText(k);
  return (
    <div class="reminder-row keep-in-touch-row">
      <span class="reminder-name">{k.name}</span>
      <span class={due.overdue ? 'reminder-due overdue' : 'reminder-due soon'}>{due.text}</span>
      <button type="button" class="reminder-record" onClick={() => onRecord(k.contact_id)}>
        记录互动
      </button>
    </div>
  );
}

// "该联系了": whom to get in touch with, most overdue first.
export function KeepInTouchSection() {
  const reminders = useReminders((s) => s.reminders);
  const [recording, setRecording] = useState<string | null>(null);
  const [showAll, setShowAll] = useState(false);
  const list = reminders?.keep_in_touch ?? [];

  const closeRecording = () => {
    setRecording(null);
    void remindersStore.getState().loadReminders();
  };
  const rows = (items: KeepInTouch[]) => (
    <div class="reminder-list">
      {items.map((k) => (
        <KeepInTouchRow key={k.contact_id} k={k} onRecord={setRecording} />
      ))}
    </div>
  );

  return (
    <section class="dashboard-section keep-in-touch">
      <h2 class="dashboard-heading">
        <span>该联系了</span>
        {list.length > SHOWN && (
          <button type="button" class="reminder-all" onClick={() => setShowAll(true)}>
            查看全部
          </button>
        )}
      </h2>
      {list.length === 0 ? <div class="dashboard-empty">暂时没有需要联系的人</div> : rows(list.slice(0, SHOWN))}
      {showAll && (
        <Dialog title="该联系了" width={440} scrolls onClose={() => setShowAll(false)} onSave={() => setShowAll(false)}>
          <div class="reminder-all-list">{rows(list)}</div>
        </Dialog>
      )}
      {recording !== null && <InteractionDialog contactId={recording} onClose={closeRecording} />}
    </section>
  );
}

import { useEffect, useMemo } from 'preact/hooks';
import { useAppStore } from '../../store/useAppStore';
import { splitTags } from '../contacts/tagChips';
import { CadencePicker } from './CadencePicker';
import { remindersStore, useReminders } from './remindersStore';
import './reminders.css';

// Every tag in use, and those with a cadence even when no contact has them
// any more, each with its default 联系频率.
export function TagCadenceList() {
  const contacts = useAppStore((s) => s.contacts);
  const loadContacts = useAppStore((s) => s.loadContacts);
  const cadences = useReminders((s) => s.tagCadences);
  useEffect(() => {
    void loadContacts();
    void remindersStore.getState().loadTagCadences();
  }, [loadContacts]);
  const tags = useMemo(() => {
    const all = new Set<string>();
    for (const c of contacts) for (const t of splitTags(c.tags)) all.add(t);
    for (const c of cadences) all.add(c.tag);
    return [...all].sort((a, b) => a.localeCompare(b, 'zh-CN'));
  }, [contacts, cadences]);
  const daysOf = new Map(cadences.map((c) => [c.tag, c.days]));

  if (tags.length === 0) return <div class="settings-hint">还没有标签</div>;
  return (
    <div class="tag-cadence-list">
      {tags.map((tag) => (
        <div class="tag-cadence-row" key={tag} data-tag={tag}>
          <span class="tag-cadence-name">{tag}</span>
          <CadencePicker
            days={daysOf.get(tag) ?? null}
            noneLabel="未设置"
            onChange={(days) => void remindersStore.getState().setTagCadence(tag, days)}
          />
        </div>
      ))}
    </div>
  );
}

// The settings page's part: the heading and the list.
export function TagCadenceSettings() {
  return (
    <div class="tag-cadence-settings">
      <span class="tag-cadence-heading">标签的默认联系频率（联系人自己的设置优先）</span>
      <TagCadenceList />
    </div>
  );
}

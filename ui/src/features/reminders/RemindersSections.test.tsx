import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { appStore, resetAppStore } from '../../store/appStore';
import { installFakeCore, type FakeCore } from '../../test/fakeInvoke';
import { contact } from '../../test/records';
import { chosenContact, click, mount, unmount } from '../../test/render';
import { RemindersSections } from './RemindersSections';

let core: FakeCore;
beforeEach(() => {
  resetAppStore();
  core = installFakeCore();
});
afterEach(() => {
  unmount();
  core.uninstall();
});

const due = (n: number) => ({ contact_id: `c${n}`, name: `人${n}`, due_date: '2026-12-01', days_overdue: 20 - n });

describe('reminder sections', () => {
  it('shows the empty states', async () => {
    const el = await mount(<RemindersSections />);
    expect(el.textContent).toContain('暂时没有需要联系的人');
    expect(el.textContent).toContain('近期没有重要日期');
  });

  it('shows ten, red when overdue and amber when due, all of them on demand', async () => {
    core.handlers.get_reminders = () => ({
      keep_in_touch: Array.from({ length: 12 }, (_, i) => due(i)).concat([{ ...due(30), days_overdue: -3 }]),
      upcoming: [{ contact_id: 'c1', name: '张三', label: '生日', date: '2027-02-06', years: 30, in_days: 0 }],
    });
    const el = await mount(<RemindersSections />);
    const rows = el.querySelectorAll('.keep-in-touch .reminder-list .keep-in-touch-row');
    expect(rows.length).toBe(10);
    expect(rows[0].querySelector('.reminder-due.overdue')?.textContent).toBe('已超期 20 天');
    await click(el.querySelector('.reminder-all'));
    const all = el.querySelectorAll('.reminder-all-list .keep-in-touch-row');
    expect(all.length).toBe(13);
    expect(all[12].querySelector('.reminder-due.soon')?.textContent).toBe('3 天后');
    const today = el.querySelector('.upcoming-row.today');
    expect(today?.textContent).toContain('30 岁生日');
    expect(today?.textContent).toContain('周六');
    expect(today?.textContent).toContain('今天');
  });

  it('records an interaction from a reminder and asks for the reminders again', async () => {
    core.handlers.get_reminders = () => ({ keep_in_touch: [due(1)], upcoming: [] });
    appStore.setState({ contacts: [contact('c1', '人1')] });
    const el = await mount(<RemindersSections />);
    await click(el.querySelector('.reminder-record'));
    expect(chosenContact(el, 'contact_id')).toBe('c1');
    await click(el.querySelector('.button-save'));
    expect(core.names().filter((n) => n === 'create_interaction').length).toBe(1);
    expect(core.names().filter((n) => n === 'get_reminders').length).toBe(2);
  });
});

import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { appStore, resetAppStore } from '../../store/appStore';
import { installFakeCore, type FakeCore } from '../../test/fakeInvoke';
import { contact } from '../../test/records';
import { click, mount, type, unmount } from '../../test/render';
import { PersonPage } from './PersonPage';

let core: FakeCore;
beforeEach(() => {
  resetAppStore();
  core = installFakeCore();
});
afterEach(() => {
  unmount();
  core.uninstall();
  vi.unstubAllGlobals();
});

const rel = (id: string, from: string, to: string, type: string) => ({
  id,
  from_contact_id: from,
  to_contact_id: to,
  relation_type: type,
  label: '',
  notes: '',
});

describe('PersonPage', () => {
  it('shows the fields, relations both ways, dates, cadence and the timeline, paged', async () => {
    appStore.setState({
      contacts: [contact('a', '张三', { notes: '第一行\n第二行', tags: '朋友,同事' }), contact('b', '李四'), contact('c', '王五')],
    });
    core.handlers.get_contact_relations = () => [rel('r1', 'a', 'b', '同事'), rel('r2', 'c', 'a', '朋友')];
    const items = Array.from({ length: 100 }, (_, i) => ({
      id: `i${i}`,
      contact_id: 'a',
      interaction_type: '电话',
      content: '',
      date: '2026-01-01',
    }));
    core.handlers.get_contact_timeline = (args) => ({
      total: 150,
      page: args.page,
      page_size: 100,
      interactions: args.page === 0 ? items : items.slice(0, 50).map((i) => ({ ...i, id: `p${i.id}` })),
    });
    core.handlers.get_contact_dates = () => [
      { id: 'd', contact_id: 'a', label: '生日', month: 8, day: 15, year: null, lunar: true, leap_month: false },
    ];
    core.handlers.get_contact_cadence = () => ({ days: 30, tag_days: null, due_date: '2027-01-01' });
    let opened = '';
    const el = await mount(<PersonPage contactId="a" onBack={() => {}} onOpen={(id) => (opened = id)} />);
    expect(el.querySelector('.person-name')?.textContent).toBe('张三');
    expect(el.querySelector('.person-notes')?.textContent).toBe('第一行\n第二行');
    expect([...el.querySelectorAll('.person-tags .chip')].map((c) => c.textContent)).toEqual(['朋友', '同事']);
    expect([...el.querySelectorAll('.person-relation')].map((r) => r.textContent)).toEqual([
      '张三 → 同事 → 李四',
      '王五 → 朋友 → 张三',
    ]);
    // This person's relations, not the whole list.
    expect(core.calls.filter((c) => c.name === 'get_contact_relations').map((c) => c.args)).toEqual([{ contactId: 'a' }]);
    expect(core.names()).not.toContain('get_relations');
    expect(el.querySelector('.person-date-text')?.textContent).toBe('农历八月十五');
    expect(el.querySelector('.person-due')?.textContent).toBe('下次联系：2027-01-01');
    expect(el.querySelectorAll('.person-timeline-item').length).toBe(100);
    await click(el.querySelector('.person-more'));
    expect(el.querySelectorAll('.person-timeline-item').length).toBe(150);
    expect(el.querySelector('.person-more')).toBeNull();
    await click(el.querySelectorAll('.person-link')[1]);
    expect(opened).toBe('c');
  });
});

describe('the cadence choice', () => {
  it.each([
    [{ days: null, tag_days: 7, due_date: null }, '按标签：每周'],
    [{ days: null, tag_days: null, due_date: null }, '不提醒'],
  ])('with %j shows %s', async (cadence, shown) => {
    appStore.setState({ contacts: [contact('a', '张三', { tags: '朋友' })] });
    core.handlers.get_contact_cadence = () => cadence;
    const el = await mount(<PersonPage contactId="a" onBack={() => {}} onOpen={() => {}} />);
    const select = el.querySelector<HTMLSelectElement>('select[name="cadence"]')!;
    expect(select.selectedOptions[0]?.textContent).toBe(shown);
  });
});

describe('the timeline in place', () => {
  const entry = (id: string, content: string) => ({ id, contact_id: 'a', interaction_type: '电话', content, date: '2026-01-01' });

  it('edits and deletes an entry without leaving the page, the timeline read again', async () => {
    appStore.setState({ contacts: [contact('a', '张三')] });
    let log = [entry('i1', '第一次'), entry('i2', '第二次')];
    core.handlers.get_contact_timeline = () => ({ total: log.length, page: 0, page_size: 100, interactions: log });
    core.handlers.update_interaction = (args) => {
      const req = (args as { req: { id: string; content: string } }).req;
      log = log.map((i) => (i.id === req.id ? { ...i, content: req.content } : i));
      return null;
    };
    core.handlers.delete_interaction = (args) => {
      log = log.filter((i) => i.id !== (args as { id: string }).id);
      return null;
    };
    vi.stubGlobal('confirm', () => true);
    const el = await mount(<PersonPage contactId="a" onBack={() => {}} onOpen={() => {}} />);
    const items = () => [...el.querySelectorAll('.person-timeline-content')].map((e) => e.textContent);
    expect(items()).toEqual(['第一次', '第二次']);
    await click(el.querySelector('.person-timeline-item .edit-glyph'));
    const dialog = document.querySelector<HTMLElement>('[role="dialog"]')!;
    expect(dialog.querySelector('.dialog-title')?.textContent).toBe('编辑互动');
    await type(dialog.querySelector('textarea[name="content"]'), '改过了');
    await click(dialog.querySelector('.button-save'));
    expect(items()).toEqual(['改过了', '第二次']);
    await click(el.querySelectorAll('.person-timeline-item .delete-glyph')[1]);
    expect(items()).toEqual(['改过了']);
    expect([...el.querySelectorAll('.person-heading')].map((h) => h.textContent)).toContain('互动记录（1）');
  });
});

import { act } from 'preact/test-utils';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { Interaction } from '../../api/types';
import { appStore, resetAppStore } from '../../store/appStore';
import { deferred, fail, installFakeCore, type FakeCore } from '../../test/fakeInvoke';
import { chooseContact, chosenContact, click, mount, settle, type, unmount } from '../../test/render';
import { InteractionsPage } from './InteractionsPage';
import { contact } from '../../test/records';

let core: FakeCore;
beforeEach(() => {
  resetAppStore();
  appStore.setState({ loading: false, view: 'main', page: 'interactions' });
  core = installFakeCore();
});
afterEach(() => {
  unmount();
  core.uninstall();
  vi.unstubAllGlobals();
  vi.useRealTimers();
});

const interaction = (id: string, contact_id: string, content: string, date: string): Interaction => ({
  id,
  contact_id,
  interaction_type: '电话',
  content,
  date,
});

const CONTACTS = [contact('a', 'Alice'), contact('b', 'Bob')];
const LOG = [
  interaction('i1', 'a', '谈合作', '2026-05-02T08:00:00.123456+00:00'),
  interaction('i2', 'b', '', '2026-05-01'),
  interaction('i3', 'gone', '旧事', '2026-04-30'),
];

async function show(log: Interaction[] = LOG) {
  // The core answers for one contact when asked, and with the whole log otherwise.
  core.handlers.get_interactions = (args) => {
    const id = (args as { contactId?: string }).contactId;
    return id === undefined ? log : log.filter((i) => i.contact_id === id);
  };
  core.handlers.get_contacts = () => CONTACTS;
  return mount(<InteractionsPage />);
}

const dialog = () => document.querySelector<HTMLElement>('[role="dialog"]');
const sent = (name: string) => core.calls.filter((c) => c.name === name).map((c) => c.args);
const cards = (root: HTMLElement) =>
  Array.from(root.querySelectorAll('.list-card')).map((card) =>
    Array.from(card.querySelectorAll('.interaction-text span, .interaction-text > div:not(:first-child)')).map(
      (s) => s.textContent,
    ),
  );
const choices = () => Array.from(document.querySelectorAll('[role="option"]'), (o) => o.textContent);

async function choose(el: HTMLSelectElement, value: string) {
  await act(async () => {
    el.value = value;
    el.dispatchEvent(new Event('input', { bubbles: true }));
  });
}

describe('InteractionsPage list', () => {
  it('loads the unfiltered list and the contacts when shown', async () => {
    const root = await show();
    expect(core.calls.filter((c) => c.name === 'get_interactions')).toEqual([{ name: 'get_interactions', args: {} }]);
    expect(core.names()).toContain('get_contacts');
    expect(root.querySelector('.page-title')?.textContent).toBe('互动记录');
    expect(root.querySelector('.add-button')?.textContent).toBe(' 记录互动');
  });

  it('shows name or 未知, the type, content only when present and the date cut to 10 characters', async () => {
    const root = await show();
    expect(cards(root)).toEqual([
      ['Alice', '电话', '谈合作', '2026-05-02'],
      ['Bob', '电话', '2026-05-01'],
      ['未知', '电话', '旧事', '2026-04-30'],
    ]);
  });

  it('asks the core for the chosen contact\'s interactions, older ones included', async () => {
    const root = await show();
    await click(root.querySelector('input[name="contact_filter_search"]'));
    expect(choices()).toEqual(['所有联系人', 'Alice', 'Bob']);
    await chooseContact(root, 'contact_filter', 'Bo', 'Bob');
    expect(cards(root).map((c) => c[0])).toEqual(['Bob']);
    expect(root.querySelector('.interaction-count')?.textContent).toBe('共 1 条');
    await chooseContact(root, 'contact_filter', '', '所有联系人');
    expect(cards(root).map((c) => c[0])).toEqual(['Alice', 'Bob', '未知']);
    expect(sent('get_interactions')).toEqual([{}, { contactId: 'b' }, {}]);
  });

  it('says how many it shows of how many', async () => {
    core.handlers.get_dashboard = () => ({
      contact_count: 3,
      relation_count: 0,
      interaction_count: 1268,
      recent_interactions: [],
      tag_stats: [],
    });
    const root = await show();
    expect(root.querySelector('.interaction-count')?.textContent).toBe('显示最近 3 条，共 1,268 条');
  });

  it('says it is loading, not that there is nothing, until the core answers', async () => {
    const reply = deferred();
    core.handlers.get_contacts = () => CONTACTS;
    core.handlers.get_interactions = () => reply.promise;
    const root = await mount(<InteractionsPage />);
    expect(root.querySelector('.list-loading')?.textContent).toBe('正在读取互动记录…');
    expect(root.querySelector('.empty-text')).toBeNull();
    reply.resolve([]);
    await settle();
    expect(root.querySelector('.empty-text')?.textContent).toBe('暂无互动记录');
  });

  it('edits an interaction in the same dialog titled 编辑互动', async () => {
    const root = await show();
    await click(root.querySelectorAll('.edit-glyph')[1]);
    expect(dialog()?.querySelector('.dialog-title')?.textContent).toBe('编辑互动');
    expect(dialog()!.querySelector<HTMLInputElement>('input[name="date"]')!.value).toBe('2026-05-01');
    await type(dialog()!.querySelector('textarea[name="content"]'), '补记');
    await click(dialog()!.querySelector('.button-save'));
    expect(sent('update_interaction')).toEqual([
      { req: { id: 'i2', contact_id: 'b', interaction_type: '电话', content: '补记', date: '2026-05-01' } },
    ]);
    expect(dialog()).toBeNull();
  });

  it('says 暂无互动记录 when nothing is shown', async () => {
    const root = await show([]);
    expect(root.querySelector('.empty-text')?.textContent).toBe('暂无互动记录');
  });

  it.each([
    [false, []],
    [true, [{ id: 'i2' }]],
  ])('deletes after the confirmation answered %s: %j', async (answer, deletes) => {
    vi.stubGlobal('confirm', vi.fn(() => answer));
    const root = await show();
    await click(root.querySelectorAll('.delete-glyph')[1]);
    expect(window.confirm).toHaveBeenCalledWith('确认删除？');
    expect(sent('delete_interaction')).toEqual(deletes);
  });
});

describe('InteractionDialog', () => {
  it('starts at no contact, 见面 and the UTC date, offering the seven types', async () => {
    // 00:30 in Shanghai on 5 March is still 4 March in UTC.
    vi.useFakeTimers({ toFake: ['Date'] });
    vi.setSystemTime(new Date('2026-03-05T00:30:00+08:00'));
    const root = await show();
    await click(root.querySelector('.add-button'));
    expect(dialog()?.querySelector('.dialog-title')?.textContent).toBe('记录互动');
    const type = dialog()!.querySelector<HTMLSelectElement>('select[name="interaction_type"]')!;
    expect(Array.from(type.options).map((o) => o.textContent)).toEqual(['见面', '电话', '微信', '邮件', '聚餐', '送礼', '其他']);
    expect(type.value).toBe('见面');
    expect(chosenContact(dialog()!, 'contact_id')).toBe('');
    expect(dialog()!.querySelector<HTMLInputElement>('input[name="date"]')!.value).toBe('2026-03-04');
  });

  it('does nothing without a contact', async () => {
    const root = await show();
    await click(root.querySelector('.add-button'));
    await click(dialog()!.querySelector('.button-save'));
    expect(sent('create_interaction')).toEqual([]);
    expect(dialog()).not.toBeNull();
  });

  it('sends the four fields, the date as a day, and keeps the filter', async () => {
    const root = await show();
    await chooseContact(root, 'contact_filter', 'Alice');
    await click(root.querySelector('.add-button'));
    await chooseContact(dialog()!, 'contact_id', 'Bob');
    await choose(dialog()!.querySelector<HTMLSelectElement>('select[name="interaction_type"]')!, '聚餐');
    await type(dialog()!.querySelector('input[name="date"]'), '2026/12/01');
    await type(dialog()!.querySelector('textarea[name="content"]'), '火锅');
    await click(dialog()!.querySelector('.button-save'));
    expect(sent('create_interaction')).toEqual([
      { req: { contact_id: 'b', interaction_type: '聚餐', content: '火锅', date: '2026-12-01' } },
    ]);
    expect(sent('get_interactions')).toEqual([{}, { contactId: 'a' }, { contactId: 'a' }]);
    expect(dialog()).toBeNull();
    expect(cards(root).map((c) => c[0])).toEqual(['Alice']);
  });

  it.each([
    ['20261201', '2026-12-01'],
    [' 2026.1.5 ', '2026-01-05'],
  ])('reads %j as the day %s', async (typed, day) => {
    const root = await show();
    await click(root.querySelector('.add-button'));
    await chooseContact(dialog()!, 'contact_id', 'Bob');
    await type(dialog()!.querySelector('input[name="date"]'), typed);
    await click(dialog()!.querySelector('.button-save'));
    expect(sent('create_interaction').map((a) => (a as { req: { date: string } }).req.date)).toEqual([day]);
  });

  it.each([
    ['2026-13-45', '日期无效: 月份应在 1 到 12 之间'],
    ['明天', '日期无效: 明天 不是 YYYY-MM-DD 格式的日期'],
    ['', '日期无效: 请填写日期'],
    ['2026-02-31', '日期无效: 2 月没有 31 日'],
  ])('saves nothing for the date %j and says %s', async (typed, problem) => {
    const root = await show();
    await click(root.querySelector('.add-button'));
    await chooseContact(dialog()!, 'contact_id', 'Bob');
    await type(dialog()!.querySelector('input[name="date"]'), typed);
    await click(dialog()!.querySelector('.button-save'));
    expect(sent('create_interaction')).toEqual([]);
    expect(dialog()!.querySelector('.dialog-failure-sentence')?.textContent).toBe(problem);
    expect(dialog()!.querySelector<HTMLInputElement>('input[name="date"]')!.value).toBe(typed);
  });

  it('an edited entry with a stored text that is no day must be given one', async () => {
    const root = await show([interaction('i9', 'a', '旧', '明天')]);
    await click(root.querySelector('.edit-glyph'));
    await click(dialog()!.querySelector('.button-save'));
    expect(sent('update_interaction')).toEqual([]);
    expect(dialog()!.querySelector('.dialog-failure-sentence')?.textContent).toBe('日期无效: 明天 不是 YYYY-MM-DD 格式的日期');
  });

  it('saves once however often save is clicked while the core is answering', async () => {
    const reply = deferred();
    core.handlers.create_interaction = () => reply.promise;
    const root = await show();
    await click(root.querySelector('.add-button'));
    await chooseContact(dialog()!, 'contact_id', 'Bob');
    const save = dialog()!.querySelector<HTMLButtonElement>('.button-save')!;
    await click(save);
    await click(save);
    expect(save.disabled).toBe(true);
    reply.resolve({});
    await settle();
    expect(sent('create_interaction')).toHaveLength(1);
    expect(dialog()).toBeNull();
  });

  it('keeps the dialog open with a sentence after a failed save', async () => {
    core.handlers.create_interaction = fail('数据库错误: FOREIGN KEY constraint failed', 'foreign_key');
    const root = await show();
    await click(root.querySelector('.add-button'));
    await chooseContact(dialog()!, 'contact_id', 'Alice');
    await type(dialog()!.querySelector('textarea[name="content"]'), '火锅');
    await click(dialog()!.querySelector('.button-save'));
    expect(dialog()).not.toBeNull();
    expect(dialog()!.querySelector<HTMLTextAreaElement>('textarea[name="content"]')!.value).toBe('火锅');
    expect(dialog()!.querySelector('.dialog-failure-sentence')?.textContent).toBe('这位联系人已被删除，请刷新后重试');
    // The core's raw cause is not shown under the sentence.
    expect(dialog()!.textContent).not.toContain('FOREIGN KEY');
    expect(appStore.getState().error).toBeNull();
  });
});

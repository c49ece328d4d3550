import { act } from 'preact/test-utils';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { Contact, Relation } from '../../api/types';
import { appStore, resetAppStore } from '../../store/appStore';
import { deferred, fail, installFakeCore, type FakeCore } from '../../test/fakeInvoke';
import { chooseContact, chosenContact, click, mount, settle, type, unmount } from '../../test/render';
import { RelationsPage } from './RelationsPage';
import { contact } from '../../test/records';

let core: FakeCore;
beforeEach(() => {
  resetAppStore();
  appStore.setState({ loading: false, view: 'main', page: 'relations' });
  core = installFakeCore();
});
afterEach(() => {
  unmount();
  core.uninstall();
  vi.unstubAllGlobals();
});

const relation = (id: string, from: string, to: string, relation_type: string, notes = ''): Relation => ({
  id,
  from_contact_id: from,
  to_contact_id: to,
  relation_type,
  label: '',
  notes,
});

const CONTACTS = [contact('a', 'Alice', { avatar_color: '#ff9500' }), contact('b', 'Bob'), contact('c', '张三')];

// The core's pages of `relations`, 200 to a page.
function pagesOf(relations: Relation[]) {
  return (args: Record<string, unknown>) => {
    const page = (args.page as number | undefined) ?? 0;
    return { total: relations.length, page, page_size: 200, relations: relations.slice(page * 200, page * 200 + 200) };
  };
}

async function show(relations: Relation[] = [], contacts: Contact[] = CONTACTS) {
  core.handlers.get_relation_page = pagesOf(relations);
  core.handlers.get_contacts = () => contacts;
  return mount(<RelationsPage />);
}

const dialog = () => document.querySelector<HTMLElement>('[role="dialog"]');
const select = (name: string) => dialog()!.querySelector<HTMLSelectElement>(`select[name="${name}"]`)!;
// The choices a contact chooser lists when opened with nothing typed.
async function options(name: string) {
  const field = dialog()!.querySelector(`input[name="${name}_search"]`)!;
  await click(field);
  const shown = Array.from(field.closest('.contact-chooser')!.querySelectorAll('[role="option"]'), (o) => o.textContent);
  await act(async () => void field.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape', bubbles: true })));
  return shown;
}
const NAMES: Record<string, string> = { a: 'Alice', b: 'Bob', c: '张三' };
// Chooses contact `id` (nothing for '').
async function pick(name: string, id: string) {
  if (id !== '') await chooseContact(dialog()!, name, NAMES[id]);
}
const sent = (name: string) => core.calls.filter((c) => c.name === name).map((c) => c.args);

async function choose(el: HTMLSelectElement, value: string) {
  await act(async () => {
    el.value = value;
    el.dispatchEvent(new Event('input', { bubbles: true }));
  });
}

describe('RelationsPage list', () => {
  it('loads relations and contacts when shown and says so when there are none', async () => {
    const root = await show();
    expect(core.names()).toEqual(expect.arrayContaining(['get_relation_page', 'get_contacts']));
    expect(core.names()).not.toContain('get_relations');
    expect(root.querySelector('.page-title')?.textContent).toBe('关系网');
    expect(root.querySelector('.add-button')?.textContent).toBe(' 添加关系');
    expect(root.querySelector('.empty-text')?.textContent).toBe('还没有关系记录，先添加联系人再建立关系');
  });

  it('shows A, the type between em dashes, B, and notes only when present', async () => {
    const root = await show([relation('r1', 'a', 'b', '同事', '老同学'), relation('r2', 'gone', 'c', '朋友')]);
    const cards = Array.from(root.querySelectorAll('.list-card')).map((card) => ({
      line: Array.from(card.querySelectorAll('.relation-name, .relation-type')).map((s) => s.textContent),
      notes: card.querySelector('.relation-notes')?.textContent ?? null,
      initial: card.querySelector<HTMLElement>('.avatar')!.textContent,
      color: card.querySelector<HTMLElement>('.avatar')!.style.background,
    }));
    expect(cards).toEqual([
      { line: ['Alice', '— 同事 —', 'Bob'], notes: '老同学', initial: 'A', color: expect.stringMatching(/ff9500|255, 149, 0/i) },
      { line: ['未知', '— 朋友 —', '张三'], notes: null, initial: '未', color: expect.stringMatching(/#999|153, 153, 153/) },
    ]);
  });

  it.each([
    [false, []],
    [true, [{ id: 'r1' }]],
  ])('deletes after the confirmation answered %s: %j', async (answer, deletes) => {
    vi.stubGlobal('confirm', vi.fn(() => answer));
    const root = await show([relation('r1', 'a', 'b', '同事')]);
    await click(root.querySelector('.delete-glyph'));
    expect(window.confirm).toHaveBeenCalledWith('确认删除？');
    expect(sent('delete_relation')).toEqual(deletes);
  });
});

describe('RelationsPage at scale', () => {
  const many = Array.from({ length: 20_000 }, (_, i) => relation(`r${i}`, 'a', 'b', '同事', `第 ${i} 条`));

  it('reads one page, renders only the cards in view, and reads further pages as they come into view', async () => {
    const root = await show(many);
    expect(sent('get_relation_page')).toEqual([{ page: 0 }]);
    const shown = root.querySelectorAll('.list-card').length;
    expect(shown).toBeGreaterThan(0);
    expect(shown).toBeLessThan(60);
    expect(root.querySelector('.relation-notes')?.textContent).toBe('第 0 条');
    const list = root.querySelector<HTMLElement>('.windowed-list')!;
    await act(async () => {
      Object.defineProperty(list, 'scrollTop', { value: 70 * 5000, configurable: true });
      list.dispatchEvent(new Event('scroll'));
    });
    await settle();
    expect(sent('get_relation_page').map((a) => a.page)).toContain(Math.floor(5000 / 200));
    expect(root.querySelectorAll('.list-card').length).toBeLessThan(60);
  });

  it('says it is reading, never that there are none, until the first page is answered', async () => {
    const first = deferred();
    core.handlers.get_relation_page = () => first.promise;
    core.handlers.get_contacts = () => CONTACTS;
    const root = await mount(<RelationsPage />);
    expect(root.querySelector('.list-loading')?.textContent).toBe('正在读取关系…');
    expect(root.querySelector('.empty-text')).toBeNull();
    // The graph is a click away meanwhile.
    await click([...root.querySelectorAll('.segment')].find((b) => b.textContent === '图谱'));
    expect(root.querySelector('.list-loading')).toBeNull();
    first.resolve(pagesOf([])({}));
  });
});

describe('RelationDialog', () => {
  it('offers the seven types in order and every contact for A', async () => {
    const root = await show();
    await click(root.querySelector('.add-button'));
    expect(dialog()?.querySelector('.dialog-title')?.textContent).toBe('添加关系');
    expect(Array.from(select('relation_type').options, (o) => o.textContent)).toEqual(['朋友', '同事', '家人', '客户', '合作伙伴', '同学', '其他']);
    expect(await options('from_contact_id')).toEqual(['Alice', 'Bob', '张三']);
    expect(await options('to_contact_id')).toEqual(['Alice', 'Bob', '张三']);
  });

  it.each([
    ['朋友', '朋友'],
    ['同学', '同学'],
    ['邻居', '朋友'],
    ['', '朋友'],
  ])('starts at the saved default %j as %j', async (saved, shown) => {
    appStore.setState({ settings: { auto_lock_minutes: 5, default_relation_type: saved } });
    const root = await show();
    await click(root.querySelector('.add-button'));
    expect(select('relation_type').value).toBe(shown);
  });

  it("leaves A's contact out of B's choices but never reduces A's", async () => {
    const root = await show();
    await click(root.querySelector('.add-button'));
    await pick('from_contact_id', 'b');
    expect(await options('to_contact_id')).toEqual(['Alice', '张三']);
    expect(await options('from_contact_id')).toEqual(['Alice', 'Bob', '张三']);
  });

  it.each([
    ['no ends', '', ''],
    ['only A', 'a', ''],
    ['only B', '', 'b'],
    ['A set to B after B was chosen', 'b', 'b'],
  ])('does nothing with %s', async (_case, from, to) => {
    const root = await show();
    await click(root.querySelector('.add-button'));
    await pick('to_contact_id', to);
    await pick('from_contact_id', from);
    await click(dialog()!.querySelector('.button-save'));
    expect(sent('create_relation')).toEqual([]);
    expect(dialog()).not.toBeNull();
  });

  it('sends both ends, the type, an empty label and the notes, shows the new relation and closes', async () => {
    const root = await show();
    await click(root.querySelector('.add-button'));
    await pick('from_contact_id', 'a');
    await pick('to_contact_id', 'c');
    await choose(select('relation_type'), '合作伙伴');
    await type(dialog()!.querySelector('input[name="notes"]'), ' 项目 ');
    const loads = sent('get_relation_page').length;
    await click(dialog()!.querySelector('.button-save'));
    expect(sent('create_relation')).toEqual([
      { req: { from_contact_id: 'a', to_contact_id: 'c', relation_type: '合作伙伴', label: '', notes: ' 项目 ' } },
    ]);
    // Nothing read again: the reply goes to the top of the list.
    expect(sent('get_relation_page').length).toBe(loads);
    expect(appStore.getState().relationPages.get(0)?.[0].id).toBe('new');
    expect(dialog()).toBeNull();
  });

  it('adds one relation for a double-click on save', async () => {
    const reply = deferred();
    core.handlers.create_relation = () => reply.promise;
    const root = await show();
    await click(root.querySelector('.add-button'));
    await pick('from_contact_id', 'a');
    await pick('to_contact_id', 'b');
    const save = dialog()!.querySelector<HTMLButtonElement>('.button-save')!;
    await click(save);
    await click(save);
    reply.resolve({});
    await settle();
    expect(sent('create_relation')).toHaveLength(1);
  });

  it('finds a contact among the choices by pinyin initials', async () => {
    const root = await show();
    await click(root.querySelector('.add-button'));
    await chooseContact(dialog()!, 'from_contact_id', 'zs', '张三');
    expect(chosenContact(dialog()!, 'from_contact_id')).toBe('c');
  });

  it('keeps the dialog open with a sentence after a failed save', async () => {
    core.handlers.create_relation = fail('数据库错误: FOREIGN KEY constraint failed', 'foreign_key');
    const root = await show();
    await click(root.querySelector('.add-button'));
    await pick('from_contact_id', 'a');
    await pick('to_contact_id', 'b');
    await click(dialog()!.querySelector('.button-save'));
    expect(dialog()).not.toBeNull();
    expect(chosenContact(dialog()!, 'from_contact_id')).toBe('a');
    expect(dialog()!.querySelector('.dialog-failure-sentence')?.textContent).toBe('这位联系人已被删除，请刷新后重试');
    expect(appStore.getState().error).toBeNull();
  });
});

describe('editing a relation', () => {
  it('opens the same dialog titled 编辑关系 and sends the whole record, its label kept', async () => {
    const stored = { ...relation('r1', 'a', 'b', '同事', '旧备注'), label: '老搭档' };
    const root = await show([stored]);
    await click(root.querySelector('.edit-glyph'));
    expect(dialog()?.querySelector('.dialog-title')?.textContent).toBe('编辑关系');
    expect([chosenContact(dialog()!, 'from_contact_id'), chosenContact(dialog()!, 'to_contact_id'), select('relation_type').value]).toEqual([
      'a',
      'b',
      '同事',
    ]);
    await pick('to_contact_id', 'c');
    await click(dialog()!.querySelector('.button-save'));
    expect(sent('update_relation')).toEqual([
      {
        req: { id: 'r1', from_contact_id: 'a', to_contact_id: 'c', relation_type: '同事', label: '老搭档', notes: '旧备注' },
      },
    ]);
    expect(dialog()).toBeNull();
  });

  it('tells two contacts of the same name apart by company, else phone', async () => {
    const twins = [
      contact('x', '王伟', { company: '星河' }),
      contact('y', '王伟', { phone: '138' }),
      contact('z', '李娜'),
    ];
    const root = await show([relation('r1', 'x', 'y', '朋友')], twins);
    expect(Array.from(root.querySelectorAll('.relation-name'), (n) => n.textContent)).toEqual(['王伟 星河', '王伟 138']);
    await click(root.querySelector('.add-button'));
    expect(await options('from_contact_id')).toEqual(['王伟 星河', '王伟 138', '李娜']);
  });
});

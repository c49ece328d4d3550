import { act } from 'preact/test-utils';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { Contact, Relation } from '../../api/types';
import { appStore, resetAppStore } from '../../store/appStore';
import { fail, installFakeCore, type FakeCore } from '../../test/fakeInvoke';
import { click, mount, type, unmount } from '../../test/render';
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

async function show(relations: Relation[] = [], contacts: Contact[] = CONTACTS) {
  core.handlers.get_relations = () => relations;
  core.handlers.get_contacts = () => contacts;
  return mount(<RelationsPage />);
}

const dialog = () => document.querySelector<HTMLElement>('[role="dialog"]');
const select = (name: string) => dialog()!.querySelector<HTMLSelectElement>(`select[name="${name}"]`)!;
const options = (name: string) => Array.from(select(name).options).map((o) => o.textContent);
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
    expect(core.names()).toEqual(expect.arrayContaining(['get_relations', 'get_contacts']));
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

describe('RelationDialog', () => {
  it('offers the seven types in order and every contact for A', async () => {
    const root = await show();
    await click(root.querySelector('.add-button'));
    expect(dialog()?.querySelector('.dialog-title')?.textContent).toBe('添加关系');
    expect(options('relation_type')).toEqual(['朋友', '同事', '家人', '客户', '合作伙伴', '同学', '其他']);
    expect(options('from_contact_id')).toEqual(['选择联系人', 'Alice', 'Bob', '张三']);
    expect(options('to_contact_id')).toEqual(['选择联系人', 'Alice', 'Bob', '张三']);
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
    await choose(select('from_contact_id'), 'b');
    expect(options('to_contact_id')).toEqual(['选择联系人', 'Alice', '张三']);
    expect(options('from_contact_id')).toEqual(['选择联系人', 'Alice', 'Bob', '张三']);
  });

  it.each([
    ['no ends', '', ''],
    ['only A', 'a', ''],
    ['only B', '', 'b'],
    ['A set to B after B was chosen', 'b', 'b'],
  ])('does nothing with %s', async (_case, from, to) => {
    const root = await show();
    await click(root.querySelector('.add-button'));
    await choose(select('to_contact_id'), to);
    await choose(select('from_contact_id'), from);
    await click(dialog()!.querySelector('.button-save'));
    expect(sent('create_relation')).toEqual([]);
    expect(dialog()).not.toBeNull();
  });

  it('sends both ends, the type, an empty label and the notes, shows the new relation and closes', async () => {
    const root = await show();
    await click(root.querySelector('.add-button'));
    await choose(select('from_contact_id'), 'a');
    await choose(select('to_contact_id'), 'c');
    await choose(select('relation_type'), '合作伙伴');
    await type(dialog()!.querySelector('input[name="notes"]'), ' 项目 ');
    const loads = sent('get_relations').length;
    await click(dialog()!.querySelector('.button-save'));
    expect(sent('create_relation')).toEqual([
      { req: { from_contact_id: 'a', to_contact_id: 'c', relation_type: '合作伙伴', label: '', notes: ' 项目 ' } },
    ]);
    expect(sent('get_relations').length).toBe(loads);
    expect(appStore.getState().relations[0].id).toBe('new');
    expect(dialog()).toBeNull();
  });

  it('keeps the dialog open with a sentence after a failed save', async () => {
    core.handlers.create_relation = fail('数据库错误: FOREIGN KEY constraint failed', 'foreign_key');
    const root = await show();
    await click(root.querySelector('.add-button'));
    await choose(select('from_contact_id'), 'a');
    await choose(select('to_contact_id'), 'b');
    await click(dialog()!.querySelector('.button-save'));
    expect(dialog()).not.toBeNull();
    expect(select('from_contact_id').value).toBe('a');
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
    expect([select('from_contact_id').value, select('to_contact_id').value, select('relation_type').value]).toEqual([
      'a',
      'b',
      '同事',
    ]);
    await choose(select('to_contact_id'), 'c');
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
    expect(Array.from(select('from_contact_id').options, (o) => o.textContent)).toEqual([
      '选择联系人',
      '王伟（星河）',
      '王伟（138）',
      '李娜',
    ]);
  });
});

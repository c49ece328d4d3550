import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { Contact } from '../../api/types';
import { appStore, resetAppStore } from '../../store/appStore';
import { deferred, fail, installFakeCore, type FakeCore } from '../../test/fakeInvoke';
import { click, mount, settle, type, unmount } from '../../test/render';
import { PersonPage } from '../person/PersonPage';
import { ContactsPage } from './ContactsPage';
import { blankRequest, contact, requestOf } from '../../test/records';

let core: FakeCore;
beforeEach(() => {
  resetAppStore();
  appStore.setState({ loading: false, view: 'main', page: 'contacts' });
  core = installFakeCore();
});
afterEach(() => {
  unmount();
  core.uninstall();
  vi.unstubAllGlobals();
});

const PEOPLE = [
  contact('a', 'Alice', { company: '星河', position: '工程师', tags: ' 朋友 ,, VIP ' }),
  contact('b', 'Bob', { position: '顾问' }),
  contact('c', '张三'),
];

async function show(contacts: Contact[] = PEOPLE) {
  core.handlers.get_contacts = () => contacts;
  return mount(<ContactsPage Person={PersonPage} />);
}

const search = (root: HTMLElement) => root.querySelector<HTMLInputElement>('input[placeholder="搜索姓名、公司、标签..."]');
const cardNames = (root: HTMLElement) => Array.from(root.querySelectorAll('.contact-name')).map((n) => n.textContent);
const dialog = () => document.querySelector<HTMLElement>('[role="dialog"]');
const field = (name: string) => dialog()!.querySelector<HTMLInputElement>(`[name="${name}"]`);
const saveButton = () => dialog()!.querySelector('.button-save');
const sent = (name: string) => core.calls.filter((c) => c.name === name).map((c) => c.args);

describe('ContactsPage list', () => {
  it('loads the contacts when shown and lists them as cards in store order', async () => {
    const root = await show();
    expect(core.names()).toContain('get_contacts');
    expect(root.querySelector('.page-title')?.textContent).toBe('联系人');
    expect(root.querySelector('.add-button')?.textContent).toBe(' 新增联系人');
    expect(cardNames(root)).toEqual(['Alice', 'Bob', '张三']);
  });

  it('shows the company line and one trimmed chip per non-empty tag', async () => {
    const root = await show();
    const cards = Array.from(root.querySelectorAll('.list-card')).map((card) => ({
      line: card.querySelector('.contact-line')?.textContent,
      chips: Array.from(card.querySelectorAll('.chip')).map((c) => c.textContent),
      initial: card.querySelector('.avatar')?.textContent,
    }));
    expect(cards).toEqual([
      { line: '星河 · 工程师', chips: ['朋友', 'VIP'], initial: 'A' },
      { line: '顾问', chips: [], initial: 'B' },
      { line: '未填写公司/职位', chips: [], initial: '张' },
    ]);
  });

  it('filters on every keystroke without asking the core', async () => {
    const root = await show();
    const before = core.calls.length;
    await type(search(root), '星');
    expect(cardNames(root)).toEqual(['Alice']);
    await type(search(root), 'vip');
    expect(cardNames(root)).toEqual(['Alice']);
    await type(search(root), 'vipx');
    expect(cardNames(root)).toEqual([]);
    expect(root.textContent).toContain('没有匹配的联系人');
    await type(search(root), '');
    expect(cardNames(root)).toEqual(['Alice', 'Bob', '张三']);
    expect(core.calls.length).toBe(before);
  });

  it('invites to add the first contact when there is none', async () => {
    const root = await show([]);
    expect(root.querySelector('.empty-text')?.textContent).toBe('还没有联系人，点击「新增联系人」开始添加');
  });

  it('renders only a window of a large list, in order, and measures render and search', async () => {
    const many = Array.from({ length: 10_000 }, (_, i) => contact(`id${i}`, `联系人${String(i).padStart(5, '0')}`));
    performance.clearMeasures();
    const root = await show(many);
    const names = cardNames(root);
    expect(names.length).toBeGreaterThan(5);
    expect(names.length).toBeLessThan(100);
    expect(names.slice(0, 3)).toEqual(['联系人00000', '联系人00001', '联系人00002']);
    await type(search(root), '联系人09999');
    expect(cardNames(root)).toEqual(['联系人09999']);
    expect(performance.getEntriesByName('contacts-render', 'measure').length).toBeGreaterThan(0);
    expect(performance.getEntriesByName('contacts-search', 'measure').length).toBeGreaterThan(0);
  });

  it('keeps the cards of a reload that changed nothing, and shows what a reload changed', async () => {
    const root = await show();
    const aliceCard = root.querySelector('.list-card');
    // Equal records in new objects, as every reload brings them.
    core.handlers.get_contacts = () => PEOPLE.map((c) => ({ ...c }));
    await appStore.getState().loadContacts();
    await settle();
    expect(root.querySelector('.list-card')).toBe(aliceCard);

    core.handlers.get_contacts = () => [{ ...PEOPLE[0], notes: '新的备注' }, PEOPLE[1], { ...PEOPLE[2], name: '张三丰' }];
    await appStore.getState().loadContacts();
    await settle();
    expect(cardNames(root)).toEqual(['Alice', 'Bob', '张三丰']);
    // A field the card does not show still reaches the editor from the fresh record.
    await click(root.querySelector('.contact-edit'));
    expect(field('notes')?.value).toBe('新的备注');
  });

  it('updates the rows in place as the search changes, each showing its own record', async () => {
    const root = await show();
    await type(search(root), 'B');
    const cards = Array.from(root.querySelectorAll('.list-card')).map((card) => ({
      name: card.querySelector('.contact-name')?.textContent,
      line: card.querySelector('.contact-line')?.textContent,
      chips: card.querySelectorAll('.chip').length,
      initial: card.querySelector('.avatar')?.textContent,
    }));
    expect(cards).toEqual([{ name: 'Bob', line: '顾问', chips: 0, initial: 'B' }]);
    await click(root.querySelector('.contact-edit'));
    expect(field('name')?.value).toBe('Bob');
  });
});

describe('ContactEditor', () => {
  it('refuses a blank name silently and keeps the dialog open', async () => {
    const root = await show();
    await click(root.querySelector('.add-button'));
    expect(dialog()?.querySelector('.dialog-title')?.textContent).toBe('新增联系人');
    await type(field('name'), '   ');
    await click(saveButton());
    expect(sent('create_contact')).toEqual([]);
    expect(dialog()).not.toBeNull();
  });

  it('creates with all eight fields as typed, shows it without reading the list again, and closes', async () => {
    const root = await show();
    await click(root.querySelector('.add-button'));
    expect(field('tags')?.placeholder).toBe('朋友,同事,VIP');
    await type(field('name'), ' 李四 ');
    await type(field('tags'), ' a ,, b ');
    await type(field('notes'), '第一行\n第二行');
    const loads = sent('get_contacts').length;
    await click(saveButton());
    expect(sent('create_contact')).toEqual([
      { req: { ...blankRequest(), name: ' 李四 ', tags: ' a ,, b ', notes: '第一行\n第二行' } },
    ]);
    expect(sent('get_contacts').length).toBe(loads);
    expect(dialog()).toBeNull();
    expect(appStore.getState().contacts.map((c) => c.name)).toContain(' 李四 ');
  });

  it('edits a contact from its pencil, keeping its colour', async () => {
    const root = await show();
    const alice = appStore.getState().contacts.find((c) => c.id === 'a')!;
    await click(root.querySelector('.contact-edit'));
    expect(dialog()?.querySelector('.dialog-title')?.textContent).toBe('编辑联系人');
    expect(field('company')?.value).toBe('星河');
    await type(field('phone'), '138');
    await click(saveButton());
    expect(sent('update_contact')).toEqual([{ req: { id: 'a', ...requestOf(alice), phone: '138' } }]);
    expect(dialog()).toBeNull();
  });

  it.each([
    ['数据库错误: disk I/O error', 'database', '保存失败，请重试'],
    ['未找到记录: b', 'not_found', '这位联系人已被删除，请刷新后重试'],
  ])('keeps the dialog and the input after a failed save (%s)', async (coreText, kind, sentence) => {
    core.handlers.create_contact = fail(coreText, kind);
    const root = await show();
    await click(root.querySelector('.add-button'));
    await type(field('name'), '王五');
    await click(saveButton());
    expect(dialog()).not.toBeNull();
    expect(field('name')?.value).toBe('王五');
    expect(dialog()!.querySelector('.dialog-failure-sentence')?.textContent).toBe(sentence);
    expect(dialog()!.querySelector('.dialog-failure')?.getAttribute('title')).toBe(coreText);
    expect(dialog()!.textContent).not.toContain(coreText);
    expect(appStore.getState().error).toBeNull();
  });

  it('turns full-width separators into commas and sends a chosen colour', async () => {
    const root = await show();
    await click(root.querySelector('.add-button'));
    expect(Array.from(dialog()!.querySelectorAll<HTMLElement>('.color-choice'), (b) => b.dataset.color)).toEqual([
      '#007aff', '#34c759', '#ff9500', '#ff3b30', '#af52de', '#5856d6', '#ff2d55',
    ]);
    await type(field('name'), '赵六');
    await type(field('tags'), '朋友，同事、VIP');
    await click(dialog()!.querySelector('[data-color="#af52de"]'));
    await click(saveButton());
    expect(sent('create_contact')).toMatchObject([{ req: { tags: '朋友,同事,VIP', avatar_color: '#af52de' } }]);
  });

  it.each([
    ['the cross', '.dialog-close'],
    ['取消', '.button-cancel'],
  ])('closes by %s without sending anything', async (_name, selector) => {
    const root = await show();
    await click(root.querySelector('.add-button'));
    await type(field('name'), '王五');
    await click(dialog()!.querySelector(selector));
    expect(dialog()).toBeNull();
    expect(sent('create_contact')).toEqual([]);
  });
});

describe('deleting a contact', () => {
  it.each([
    [false, []],
    [true, [{ id: 'b' }]],
  ])('with the confirmation answered %s sends %j', async (answer, deletes) => {
    const confirm = vi.fn(() => answer);
    vi.stubGlobal('confirm', confirm);
    const root = await show();
    core.handlers.get_contact_relations = (args) =>
      [
        { id: 'r1', from_contact_id: 'a', to_contact_id: 'b', relation_type: '', notes: '' },
        { id: 'r2', from_contact_id: 'a', to_contact_id: 'c', relation_type: '', notes: '' },
      ].filter((r) => r.from_contact_id === args.contactId || r.to_contact_id === args.contactId);
    core.handlers.get_interactions = () => [{ id: 'i1' }, { id: 'i2' }];
    await click(root.querySelectorAll('.delete-glyph')[1]);
    await settle();
    expect(confirm).toHaveBeenCalledWith('确认删除？\nBob 的 1 条关系和 2 条互动记录也会一并删除');
    expect(core.calls.find((c) => c.name === 'get_interactions')?.args).toEqual({ contactId: 'b' });
    // Only this person's relations are read, never the whole list.
    expect(core.names()).not.toContain('get_relations');
    expect(sent('delete_contact')).toEqual(deletes);
  });
});

describe('people opened from a person', () => {
  it('返回 goes back to the person before, then to the list', async () => {
    core.handlers.get_contact_relations = (args) =>
      args.contactId === 'a' ? [{ id: 'r', from_contact_id: 'a', to_contact_id: 'b', relation_type: '同事', label: '', notes: '' }] : [];
    const root = await show([contact('a', 'Alice'), contact('b', 'Bob')]);
    const card = [...root.querySelectorAll<HTMLElement>('.list-card')].find((c) => c.textContent?.includes('Alice'))!;
    card.focus();
    await click(card);
    expect(root.querySelector('.person-name')?.textContent).toBe('Alice');
    await click(root.querySelector('.person-link'));
    expect(root.querySelector('.person-name')?.textContent).toBe('Bob');
    await click(root.querySelector('.person-back'));
    expect(root.querySelector('.person-name')?.textContent).toBe('Alice');
    await click(root.querySelector('.person-back'));
    expect(root.querySelector('.person-page')).toBeNull();
    // The focus is back on the card that opened the first.
    expect(document.activeElement).toBe(card);
  });
});

describe('while the list is read', () => {
  it('says it is reading, never that there is nobody', async () => {
    const reply = deferred();
    core.handlers.get_contacts = () => reply.promise;
    const root = await mount(<ContactsPage />);
    expect(root.querySelector('.list-loading')?.textContent).toBe('正在读取联系人…');
    expect(root.querySelector('.empty-text')).toBeNull();
    reply.resolve([]);
    await settle();
    expect(root.querySelector('.empty-text')?.textContent).toBe('还没有联系人，点击「新增联系人」开始添加');
  });
});

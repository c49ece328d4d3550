import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { installFakeCore, type FakeCore } from '../test/fakeInvoke';
import { mount, settle, type, unmount } from '../test/render';
import { appStore, resetAppStore } from '../store/appStore';
import { actionOfKey } from './shortcuts';
import { MainView } from './MainView';

let core: FakeCore;
beforeEach(() => {
  resetAppStore();
  appStore.setState({ view: 'main', loading: false });
  core = installFakeCore({
    get_contacts: () => [
      { id: 'c1', name: '李四', phone: '', email: '', company: '', position: '', tags: '', notes: '', avatar_color: '#007aff', created_at: '', updated_at: '' },
    ],
    search_all: ({ query }) =>
      query === '开会讨'
        ? { contacts: [], interactions: [{ id: 'i1', contact_id: 'c1', interaction_type: '见面', content: '开会讨论', date: '2026-03-01' }] }
        : { contacts: [{ id: 'c1', name: '李四' }], interactions: [] },
  });
});
afterEach(() => {
  unmount();
  core.uninstall();
});

const press = async (key: string, init: KeyboardEventInit = { ctrlKey: true }, target: EventTarget = window) => {
  target.dispatchEvent(new KeyboardEvent('keydown', { key, bubbles: true, cancelable: true, ...init }));
  await settle();
};
const shownPage = (root: HTMLElement) => (root.querySelector('.page-area') as HTMLElement | null)?.dataset.page;

describe('keyboard shortcuts', () => {
  it.each([
    [{ key: 'k', ctrlKey: true }, 'quick-find'],
    [{ key: 'K', ctrlKey: true }, 'quick-find'],
    [{ key: 'n', ctrlKey: true }, 'new'],
    [{ key: 'f', ctrlKey: true }, 'find'],
    [{ key: 'l', ctrlKey: true }, 'lock'],
    [{ key: '3', ctrlKey: true }, 'page-3'],
    [{ key: '/', ctrlKey: true }, 'shortcuts'],
    [{ key: 'k' }, null],
    [{ key: 'k', ctrlKey: true, altKey: true }, null],
    [{ key: '6', ctrlKey: true }, null],
    [{ key: 'n', ctrlKey: true, shiftKey: true }, null],
  ])('%o', (event, action) => {
    expect(actionOfKey({ altKey: false, metaKey: false, shiftKey: false, ctrlKey: false, ...event })).toBe(action);
  });

  it('switch pages in sidebar order, make new things and lock', async () => {
    const root = await mount(<MainView />);
    await press('2');
    expect(shownPage(root)).toBe('contacts');
    await press('n');
    expect(root.querySelector('[role="dialog"] .dialog-title')?.textContent).toBe('新增联系人');
    // A dialog has the keyboard: no page switch under it.
    await press('3');
    expect(shownPage(root)).toBe('contacts');
    (root.querySelector('.button-cancel') as HTMLElement).click();
    await settle();
    await press('f');
    expect(document.activeElement).toBe(root.querySelector('.contact-search input'));
    await press('5');
    expect(shownPage(root)).toBe('settings');
    await press('/');
    expect(root.querySelector('[role="dialog"] .dialog-title')?.textContent).toBe('键盘快捷键');
    await press('Escape', {});
    expect(root.querySelector('[role="dialog"]')).toBeNull();
    // The menu's items arrive as events naming the action.
    document.dispatchEvent(new CustomEvent('kinloom-menu', { detail: 'page-4' }));
    await settle();
    expect(shownPage(root)).toBe('interactions');
    await press('l');
    expect(core.names()).toContain('lock');
  });

  it('the quick switcher finds an interaction and Enter opens its person', async () => {
    const root = await mount(<MainView />);
    await press('k');
    const box = root.querySelector('.switcher-input') as HTMLInputElement;
    expect(document.activeElement).toBe(box);
    await type(box, '李');
    expect(root.querySelector('.switcher-note')?.textContent).toBe('一个字时只搜索姓名、公司和标签');
    expect(Array.from(root.querySelectorAll('.switcher-group'), (e) => e.textContent)).toEqual(['联系人']);
    await type(box, '开会讨');
    await settle();
    expect(Array.from(root.querySelectorAll('.switcher-group'), (e) => e.textContent)).toEqual(['互动']);
    expect(root.querySelector('.switcher-hit-detail')?.textContent).toBe('李四 · 见面 · 2026-03-01');
    await press('Enter', {}, box);
    await settle();
    expect(root.querySelector('.switcher-input')).toBeNull();
    expect(shownPage(root)).toBe('contacts');
    expect(root.querySelector('.person-name')?.textContent).toBe('李四');
  });

  it('Escape closes the quick switcher', async () => {
    const root = await mount(<MainView />);
    await press('k');
    await press('Escape', {}, root.querySelector('.switcher-input')!);
    expect(root.querySelector('.switcher-input')).toBeNull();
  });

  it('Tab stays inside the quick switcher, and the focus goes back where it was when it closes', async () => {
    const root = await mount(<MainView />);
    await press('2');
    await press('f');
    const search = root.querySelector<HTMLElement>('.contact-search input')!;
    expect(document.activeElement).toBe(search);
    await press('k');
    const box = root.querySelector('.switcher-input') as HTMLInputElement;
    await press('Tab', {}, box);
    expect(document.activeElement).toBe(box);
    await press('Escape', {}, box);
    expect(document.activeElement).toBe(search);
  });

  it('the shortcuts list gives the focus back where it was', async () => {
    const root = await mount(<MainView />);
    await press('2');
    await press('f');
    const search = root.querySelector<HTMLElement>('.contact-search input')!;
    await press('/');
    expect(document.activeElement?.textContent).toBe('知道了');
    // Tab goes round the dialog's two buttons, never out of it.
    await press('Tab', {}, document.activeElement!);
    expect(document.activeElement?.getAttribute('aria-label')).toBe('关闭');
    await press('Tab', {}, document.activeElement!);
    expect(document.activeElement?.textContent).toBe('知道了');
    await press('Escape', {});
    expect(document.activeElement).toBe(search);
  });
});

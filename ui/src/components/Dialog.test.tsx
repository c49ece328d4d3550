import { afterEach, describe, expect, it, vi } from 'vitest';
import { click, mount, unmount } from '../test/render';
import { Dialog } from './Dialog';

afterEach(unmount);

async function open() {
  const onClose = vi.fn();
  const onSave = vi.fn();
  const root = await mount(
    <Dialog title="添加关系" width={400} onClose={onClose} onSave={onSave}>
      <input class="field" name="notes" />
    </Dialog>,
  );
  return { root, onClose, onSave };
}

const key = (el: Element, k: string) => el.dispatchEvent(new KeyboardEvent('keydown', { key: k, bubbles: true }));

describe('Dialog', () => {
  it('shows its title, the cross and the two footer buttons at the given width', async () => {
    const { root } = await open();
    const panel = root.querySelector<HTMLElement>('[role="dialog"]')!;
    expect(panel.style.width).toBe('400px');
    expect(root.querySelector('.dialog-title')?.textContent).toBe('添加关系');
    expect(Array.from(root.querySelectorAll('.dialog-footer button'), (b) => b.textContent)).toEqual(['取消', '保存']);
    expect(root.querySelector('.dialog-close svg')).not.toBeNull();
  });

  it.each([
    ['the cross', '.dialog-close', 'close'],
    ['取消', '.button-cancel', 'close'],
    ['保存', '.button-save', 'save'],
  ])('%s asks to %s', async (_name, selector, asked) => {
    const { root, onClose, onSave } = await open();
    await click(root.querySelector(selector));
    expect([onClose.mock.calls.length, onSave.mock.calls.length]).toEqual(asked === 'close' ? [1, 0] : [0, 1]);
  });

  it('does nothing on a click on the backdrop', async () => {
    const { root, onClose, onSave } = await open();
    await click(root.querySelector('.dialog-backdrop'));
    expect(onClose).not.toHaveBeenCalled();
    expect(onSave).not.toHaveBeenCalled();
  });

  it.each([
    ['Escape in a field closes', 'input', 'Escape', true, [1, 0]],
    ['Enter in a field saves', 'input', 'Enter', true, [0, 1]],
    ['Enter while a save is not allowed does nothing', 'input', 'Enter', false, [0, 0]],
    ['Enter in a text area is a new line', 'textarea', 'Enter', true, [0, 0]],
    ['Enter on a button is left to the button', '.button-cancel', 'Enter', true, [0, 0]],
  ] as const)('%s', async (_name, selector, k, canSave, calls) => {
    const onClose = vi.fn();
    const onSave = vi.fn();
    const root = await mount(
      <Dialog title="t" width={400} onClose={onClose} onSave={onSave} canSave={canSave}>
        <input class="field" name="notes" />
        <textarea class="field" name="content" />
      </Dialog>,
    );
    key(root.querySelector(selector)!, k);
    expect([onClose.mock.calls.length, onSave.mock.calls.length]).toEqual(calls);
  });

  it('puts the focus on the first field and keeps Tab inside', async () => {
    const { root } = await open();
    const input = root.querySelector('input')!;
    expect(document.activeElement).toBe(input);
    key(input, 'Tab');
    expect(document.activeElement).toBe(root.querySelector('.button-cancel'));
    key(document.activeElement!, 'Tab');
    expect(document.activeElement).toBe(root.querySelector('.button-save'));
    key(document.activeElement!, 'Tab');
    expect(document.activeElement).toBe(root.querySelector('.dialog-close'));
    document.activeElement!.dispatchEvent(new KeyboardEvent('keydown', { key: 'Tab', shiftKey: true, bubbles: true }));
    expect(document.activeElement).toBe(root.querySelector('.button-save'));
  });

  it('shows a failure as a sentence and the core text as details', async () => {
    const root = await mount(
      <Dialog title="t" width={400} onClose={() => {}} onSave={() => {}} failure={{ sentence: '这位联系人已被删除，请刷新后重试', details: '未找到记录: x' }}>
        <input class="field" />
      </Dialog>,
    );
    expect(root.querySelector('.dialog-failure-sentence')?.textContent).toBe('这位联系人已被删除，请刷新后重试');
    expect(root.querySelector('.dialog-failure-details')).toBeNull();
    expect(root.querySelector('.dialog-failure')?.getAttribute('title')).toBe('未找到记录: x');
  });
});

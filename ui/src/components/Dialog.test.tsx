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

  it.each([
    ['a click on the backdrop', (root: HTMLElement) => click(root.querySelector('.dialog-backdrop'))],
    ['Escape', async (root: HTMLElement) => void key(root.querySelector('input')!, 'Escape')],
    ['Enter in a field', async (root: HTMLElement) => void key(root.querySelector('input')!, 'Enter')],
  ])('%s does nothing', async (_name, act) => {
    const { root, onClose, onSave } = await open();
    await act(root);
    expect(onClose).not.toHaveBeenCalled();
    expect(onSave).not.toHaveBeenCalled();
    expect(root.querySelector('[role="dialog"]')).not.toBeNull();
  });
});

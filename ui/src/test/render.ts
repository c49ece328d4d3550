// Minimal DOM helpers for component tests: mount into a fresh element and
// drive inputs the way a user's typing and clicking would.
import { render, type ComponentChild } from 'preact';
import { act } from 'preact/test-utils';
import { flush } from './fakeInvoke';

let mounted: HTMLElement | null = null;
let stop: (() => void) | null = null;

export function mount(node: ComponentChild): Promise<HTMLElement> {
  return mountWith((root) => {
    render(node, root);
    return () => render(null, root);
  });
}

// For what is not a component too: `start` puts it up in the element and
// returns the way to take it down (the document's frame, the setup and lock
// screens).
export async function mountWith(start: (root: HTMLElement) => () => void): Promise<HTMLElement> {
  unmount();
  mounted = document.createElement('div');
  document.body.appendChild(mounted);
  await act(async () => {
    stop = start(mounted!);
  });
  await settle();
  return mounted;
}

export function unmount(): void {
  if (!mounted) return;
  stop?.();
  stop = null;
  mounted.remove();
  mounted = null;
}

export async function settle(): Promise<void> {
  await act(async () => {
    await flush();
  });
}

export async function click(el: Element | null | undefined): Promise<void> {
  if (!el) throw new Error('nothing to click');
  await act(async () => {
    el.dispatchEvent(new MouseEvent('click', { bubbles: true }));
  });
  await settle();
}

export async function type(el: Element | null | undefined, value: string): Promise<void> {
  if (!(el instanceof HTMLInputElement) && !(el instanceof HTMLTextAreaElement)) {
    throw new Error('not a text field');
  }
  await act(async () => {
    el.value = value;
    el.dispatchEvent(new Event('input', { bubbles: true }));
  });
  await settle();
}

export async function pressEnter(el: Element | null | undefined): Promise<void> {
  if (!el) throw new Error('nothing to press Enter in');
  await act(async () => {
    el.dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter', bubbles: true }));
  });
  await settle();
}

export function text(root: Element): string {
  return root.textContent ?? '';
}

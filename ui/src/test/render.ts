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

// Chooses a contact in a contact chooser the way a user does: a click on the
// field, the text typed, a click on the choice that reads `label` exactly.
export async function chooseContact(root: ParentNode, name: string, typed: string, label = typed): Promise<void> {
  const field = root.querySelector(`input[name="${name}_search"]`);
  await click(field);
  await type(field, typed);
  const list = field?.closest('.contact-chooser') ?? document;
  const choice = Array.from(list.querySelectorAll('[role="option"]')).find((o) => o.textContent === label);
  if (!choice) throw new Error(`no choice ${label} for ${typed}`);
  await click(choice);
}

// The contact a chooser holds (its id), or '' for none.
export function chosenContact(root: ParentNode, name: string): string {
  return root.querySelector<HTMLInputElement>(`input[name="${name}"]`)?.value ?? '';
}

import type { ComponentChildren } from 'preact';

export function EmptyText({ children }: { children: ComponentChildren }) {
  return <div class="empty-text">{children}</div>;
}

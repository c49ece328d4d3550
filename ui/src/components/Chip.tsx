import type { ComponentChildren } from 'preact';

// "md": dashboard tag statistics; "sm": tags on a contact card.
export function Chip({ size = 'md', children }: { size?: 'md' | 'sm'; children: ComponentChildren }) {
  return <span class={`chip chip-${size}`}>{children}</span>;
}

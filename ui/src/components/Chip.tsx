import type { ComponentChildren } from 'preact';

// "md": dashboard tag statistics; "sm": tags on a contact card. A long tag is
// cut with an ellipsis; the title holds it whole.
export function Chip({
  size = 'md',
  title,
  children,
}: {
  size?: 'md' | 'sm';
  title?: string;
  children: ComponentChildren;
}) {
  return (
    <span class={`chip chip-${size}`} title={title}>
      {children}
    </span>
  );
}

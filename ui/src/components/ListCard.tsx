import type { ComponentChildren, JSX } from 'preact';

export function ListCard({
  children,
  style,
}: {
  children: ComponentChildren;
  style?: JSX.CSSProperties;
}) {
  return (
    <div class="list-card" style={style}>
      {children}
    </div>
  );
}

import type { ComponentChildren, JSX } from 'preact';

export function ListCard({
  children,
  style,
  onClick,
}: {
  children: ComponentChildren;
  style?: JSX.CSSProperties;
  onClick?: () => void;
}) {
  return (
    <div class={onClick ? 'list-card opens' : 'list-card'} style={style} onClick={onClick}>
      {children}
    </div>
  );
}

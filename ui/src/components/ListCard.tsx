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
    // A card that opens something takes the keyboard too (Enter), and so can
    // have the focus given back to it when what it opened closes.
    // biome-ignore lint/a11y/noStaticElementInteractions: the card holds buttons of its own, which a button may not; it takes Tab and Enter itself.
    <div
      class={onClick ? 'list-card opens' : 'list-card'}
      style={style}
      onClick={onClick}
      tabIndex={onClick ? 0 : undefined}
      onKeyDown={
        onClick &&
        ((e) => {
          if (e.key === 'Enter' && e.target === e.currentTarget) onClick();
        })
      }
    >
      {children}
    </div>
  );
}

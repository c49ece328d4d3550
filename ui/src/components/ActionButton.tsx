import type { ComponentChildren, JSX } from 'preact';
import { isRepeatClick, useOnce } from './useOnce';

type ActionButtonProps = Omit<JSX.ButtonHTMLAttributes<HTMLButtonElement>, 'onClick'> & {
  onClick: () => unknown;
  children: ComponentChildren;
};

// A button whose action writes: off while its request is in flight, so a
// double-click runs it once.
export function ActionButton({ onClick, disabled, children, ...rest }: ActionButtonProps) {
  const { busy, once } = useOnce();
  return (
    <button
      type="button"
      {...rest}
      disabled={Boolean(disabled) || busy}
      aria-busy={busy || undefined}
      onClick={(e) => {
        if (!isRepeatClick(e)) void once(onClick);
      }}
    >
      {children}
    </button>
  );
}

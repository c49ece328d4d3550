import type { JSX } from 'preact';
import { useLayoutEffect, useRef } from 'preact/hooks';
import { parseAutoLockInput, shownAutoLockText } from './autoLockInput';

interface AutoLockInputProps {
  value: number;
  onChange: (minutes: number) => void;
}

// A text field that keeps only the leading digits of what is typed: "12abc"
// shows and means 12. A number field would show "12abc" and report nothing.
export function AutoLockInput({ value, onChange }: AutoLockInputProps) {
  const ref = useRef<HTMLInputElement>(null);

  useLayoutEffect(() => {
    const el = ref.current;
    if (el && parseAutoLockInput(el.value) !== value) el.value = String(value);
  }, [value]);

  const onInput = (e: JSX.TargetedEvent<HTMLInputElement>) => {
    const el = e.currentTarget;
    const shown = shownAutoLockText(el.value);
    if (el.value !== shown) el.value = shown;
    onChange(parseAutoLockInput(shown));
  };

  return (
    <input
      ref={ref}
      class="field"
      type="text"
      inputMode="numeric"
      name="auto_lock_minutes"
      defaultValue={String(value)}
      onInput={onInput}
    />
  );
}

import type { JSX } from 'preact';
import { useLayoutEffect, useRef } from 'preact/hooks';
import { parseAutoLockInput } from './autoLockInput';

interface AutoLockInputProps {
  value: number;
  onChange: (minutes: number) => void;
}

// A number field that always shows the integer it holds, except while the
// user is half-way through typing one: the web view reports "-" or "1." as an
// empty, invalid value, and writing "0" back would swallow the keystroke.
export function AutoLockInput({ value, onChange }: AutoLockInputProps) {
  const ref = useRef<HTMLInputElement>(null);

  useLayoutEffect(() => {
    const el = ref.current;
    if (el && !el.validity.badInput && el.value !== String(value)) el.value = String(value);
  }, [value]);

  const onInput = (e: JSX.TargetedEvent<HTMLInputElement>) => {
    const el = e.currentTarget;
    const minutes = parseAutoLockInput(el.value);
    if (!el.validity.badInput && el.value !== String(minutes)) el.value = String(minutes);
    onChange(minutes);
  };

  return <input ref={ref} class="field" type="number" name="auto_lock_minutes" defaultValue={String(value)} onInput={onInput} />;
}

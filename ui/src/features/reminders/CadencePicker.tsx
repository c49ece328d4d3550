import type { JSX } from 'preact';
import { useEffect, useState } from 'preact/hooks';
import { CADENCE_CHOICES, parseCadenceDays } from './reminderText';

const NONE = '';
const CUSTOM = 'custom';

function choiceOf(days: number | null): string {
  if (days === null) return NONE;
  return CADENCE_CHOICES.some((c) => c.days === days) ? String(days) : CUSTOM;
}

// 联系频率: one of the named cadences, a number of days, or none. Calls
// `onChange` with the days (null: none) once a choice is complete.
export function CadencePicker({
  days,
  onChange,
  name,
  noneLabel = '不提醒',
}: {
  days: number | null;
  onChange: (days: number | null) => void;
  name?: string;
  noneLabel?: string;
}) {
  const [choice, setChoice] = useState(choiceOf(days));
  const [custom, setCustom] = useState(days === null ? '' : String(days));
  useEffect(() => {
    setChoice(choiceOf(days));
    setCustom(days === null ? '' : String(days));
  }, [days]);

  const onSelect = (e: JSX.TargetedEvent<HTMLSelectElement>) => {
    const value = e.currentTarget.value;
    setChoice(value);
    if (value === NONE) onChange(null);
    else if (value !== CUSTOM) onChange(Number(value));
  };
  const onCustom = (e: JSX.TargetedEvent<HTMLInputElement>) => {
    const text = e.currentTarget.value;
    setCustom(text);
    const parsed = parseCadenceDays(text);
    if (parsed !== null && parsed !== days) onChange(parsed);
  };

  return (
    <span class="cadence-picker">
      <select class="field cadence-select" name={name} value={choice} onChange={onSelect}>
        <option value={NONE}>{noneLabel}</option>
        {CADENCE_CHOICES.map((c) => (
          <option key={c.days} value={String(c.days)}>
            {c.label}
          </option>
        ))}
        <option value={CUSTOM}>自定义天数</option>
      </select>
      {choice === CUSTOM && (
        <input
          class="field cadence-days"
          type="number"
          min={1}
          max={36500}
          name={name === undefined ? undefined : `${name}_days`}
          placeholder="天数"
          value={custom}
          onChange={onCustom}
        />
      )}
    </span>
  );
}

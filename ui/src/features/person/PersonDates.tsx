import type { JSX } from 'preact';
import { useState } from 'preact/hooks';
import type { ContactDate } from '../../api/reminderTypes';
import { ActionButton, DeleteGlyph, daysInMonth } from '../../components';
import { LUNAR_MONTHS, contactDateText, lunarDayName } from '../reminders/reminderText';
import { personData } from './personData';

const LABELS = ['生日', '纪念日'];
const CUSTOM = '自定义';

interface DateForm {
  label: string;
  customLabel: string;
  lunar: boolean;
  month: number;
  day: number;
  year: string;
  leap: boolean;
}

const EMPTY_FORM: DateForm = { label: '生日', customLabel: '', lunar: false, month: 1, day: 1, year: '', leap: false };
const range = (n: number) => Array.from({ length: n }, (_, i) => i + 1);

// The days a month offers: a lunar month has up to 30; a solar one its own
// length, February 29 days when no year (or a leap year) is given.
export function daysOffered(form: Pick<DateForm, 'lunar' | 'month' | 'year'>): number {
  if (form.lunar) return 30;
  const year = Number(form.year.trim());
  return daysInMonth(form.year.trim() !== '' && Number.isInteger(year) && year > 0 ? year : 2024, form.month);
}

// The dates that matter for one person: listed, added, removed.
export function PersonDates({
  contactId,
  dates,
  onChanged,
}: {
  contactId: string;
  dates: ContactDate[];
  onChanged: () => void;
}) {
  const [form, setForm] = useState<DateForm>(EMPTY_FORM);
  // A day past the end of a newly chosen month becomes its last day.
  const set = (patch: Partial<DateForm>) =>
    setForm((f) => {
      const next = { ...f, ...patch };
      return { ...next, day: Math.min(next.day, daysOffered(next)) };
    });
  const number = (key: 'month' | 'day') => (e: JSX.TargetedEvent<HTMLSelectElement>) =>
    set({ [key]: Number(e.currentTarget.value) });

  const add = async () => {
    const label = form.label === CUSTOM ? form.customLabel.trim() : form.label;
    const year = form.year.trim() === '' ? null : Number(form.year);
    const saved = await personData.saveDate({
      contact_id: contactId,
      label,
      month: form.month,
      day: form.day,
      year: year !== null && Number.isInteger(year) ? year : null,
      lunar: form.lunar,
      leap_month: form.lunar && form.leap,
    });
    if (saved !== null) {
      setForm(EMPTY_FORM);
      onChanged();
    }
  };
  const remove = async (id: string) => {
    await personData.deleteDate(id);
    onChanged();
  };

  return (
    <div class="person-dates">
      {dates.length === 0 ? (
        <div class="person-empty">还没有重要日期</div>
      ) : (
        dates.map((d) => (
          <div class="person-date-row" key={d.id}>
            <span class="person-date-label">{d.label}</span>
            <span class="person-date-text">{contactDateText(d)}</span>
            <DeleteGlyph onConfirm={() => remove(d.id)} />
          </div>
        ))
      )}
      <div class="person-date-form">
        <select class="field" name="date_label" value={form.label} onChange={(e) => set({ label: e.currentTarget.value })}>
          {[...LABELS, CUSTOM].map((l) => (
            <option key={l} value={l}>
              {l}
            </option>
          ))}
        </select>
        {form.label === CUSTOM && (
          <input
            class="field"
            name="date_custom_label"
            placeholder="名称"
            value={form.customLabel}
            onInput={(e) => set({ customLabel: e.currentTarget.value })}
          />
        )}
        <select
          class="field"
          name="date_calendar"
          value={form.lunar ? 'lunar' : 'solar'}
          onChange={(e) => set({ lunar: e.currentTarget.value === 'lunar', leap: false })}
        >
          <option value="solar">公历</option>
          <option value="lunar">农历</option>
        </select>
        <input
          class="field person-date-year"
          name="date_year"
          type="number"
          placeholder="年份（可不填）"
          value={form.year}
          onInput={(e) => set({ year: e.currentTarget.value })}
        />
        {form.lunar && (
          <label class="person-date-leap">
            <input type="checkbox" name="date_leap" checked={form.leap} onChange={(e) => set({ leap: e.currentTarget.checked })} />
            闰月
          </label>
        )}
        <select class="field" name="date_month" value={String(form.month)} onChange={number('month')}>
          {range(12).map((m) => (
            <option key={m} value={String(m)}>
              {form.lunar ? LUNAR_MONTHS[m - 1] : `${m} 月`}
            </option>
          ))}
        </select>
        <select class="field" name="date_day" value={String(form.day)} onChange={number('day')}>
          {range(daysOffered(form)).map((d) => (
            <option key={d} value={String(d)}>
              {form.lunar ? lunarDayName(d) : `${d} 日`}
            </option>
          ))}
        </select>
        <ActionButton class="person-date-add" onClick={add}>
          添加日期
        </ActionButton>
      </div>
    </div>
  );
}

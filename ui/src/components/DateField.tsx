import { useLayoutEffect, useRef, useState } from 'preact/hooks';
import { readDay } from './dayText';
import { Glyph } from './icons';
import { popupPlace } from './popupPlace';
import { useFollowScroll } from './useFollowScroll';

// Dates as the lists show them, YYYY-MM-DD, with a calendar in Chinese
// whatever the system's locale: the web view's own date input follows the
// locale and its calendar cannot be told otherwise. What is typed is read by
// readDay: a day it understands is written back in the one form on leaving
// the field; the form around refuses the rest.
const WEEKDAYS = ['一', '二', '三', '四', '五', '六', '日'];
const DATE = /^(\d{4})-(\d{2})-(\d{2})$/;

const pad = (n: number) => String(n).padStart(2, '0');
export const formatDay = (y: number, m: number, d: number) => `${y}-${pad(m + 1)}-${pad(d)}`;

// The month a text names, or today's month when it names none.
export function monthOf(text: string, today: Date): { year: number; month: number } {
  const read = readDay(text);
  const m = read.ok ? DATE.exec(read.day) : null;
  if (m) return { year: Number(m[1]), month: Number(m[2]) - 1 };
  return { year: today.getFullYear(), month: today.getMonth() };
}

// The calendar's cells, Monday first: null pads the first week.
export function monthCells(year: number, month: number): (number | null)[] {
  const lead = (new Date(year, month, 1).getDay() + 6) % 7;
  const days = new Date(year, month + 1, 0).getDate();
  return [...Array<null>(lead).fill(null), ...Array.from({ length: days }, (_, i) => i + 1)];
}

interface DateFieldProps {
  name: string;
  value: string;
  onChange: (date: string) => void;
}

export function DateField({ name, value, onChange }: DateFieldProps) {
  const [open, setOpen] = useState(false);
  const buttonRef = useRef<HTMLButtonElement>(null);
  const calendarRef = useRef<HTMLDivElement>(null);
  const [place, setPlace] = useState<{ top: number; left: number } | null>(null);
  useFollowScroll(open);
  useLayoutEffect(() => {
    const button = buttonRef.current;
    const calendar = calendarRef.current;
    if (!open || !button || !calendar) return;
    const next = popupPlace(
      button.getBoundingClientRect(),
      { width: calendar.offsetWidth, height: calendar.offsetHeight },
      { width: window.innerWidth, height: window.innerHeight },
    );
    if (!place || place.top !== next.top || place.left !== next.left) setPlace(next);
  });
  const [shown, setShown] = useState(() => monthOf(value, new Date()));
  const toggle = () => {
    if (!open) {
      setShown(monthOf(value, new Date()));
      setPlace(null);
    }
    setOpen(!open);
  };
  const step = (by: number) =>
    setShown(({ year, month }) => {
      const m = month + by;
      return { year: year + Math.floor(m / 12), month: ((m % 12) + 12) % 12 };
    });

  return (
    <div class="date-field">
      <input
        class="field"
        type="text"
        name={name}
        value={value}
        placeholder="年-月-日"
        inputMode="numeric"
        onInput={(e) => onChange(e.currentTarget.value)}
        onBlur={(e) => {
          const read = readDay(e.currentTarget.value);
          if (read.ok && read.day !== e.currentTarget.value) onChange(read.day);
        }}
      />
      <button ref={buttonRef} type="button" class="date-field-button" aria-label="选择日期" aria-expanded={open} onClick={toggle}>
        <Glyph name="calendar" size={16} />
      </button>
      {open && (
        // biome-ignore lint/a11y/useSemanticElements: a fieldset would bring its own border and legend into the calendar.
        <div
          ref={calendarRef}
          class="date-calendar"
          style={place ? { top: `${place.top}px`, left: `${place.left}px` } : { visibility: 'hidden' }}
          role="group"
          aria-label="日历"
          onKeyDown={(e) => {
            // Escape closes the calendar, not the dialog around it.
            if (e.key === 'Escape') {
              e.stopPropagation();
              setOpen(false);
            }
          }}
        >
          <div class="date-calendar-head">
            <button type="button" aria-label="上个月" onClick={() => step(-1)}>
              ‹
            </button>
            <span class="date-calendar-title">{`${shown.year}年${shown.month + 1}月`}</span>
            <button type="button" aria-label="下个月" onClick={() => step(1)}>
              ›
            </button>
          </div>
          <div class="date-calendar-grid">
            {WEEKDAYS.map((w) => (
              <span key={w} class="date-calendar-weekday">
                {w}
              </span>
            ))}
            {monthCells(shown.year, shown.month).map((d, i) =>
              d === null ? (
                // biome-ignore lint/suspicious/noArrayIndexKey: the blanks before the first day have no identity but their place.
                <span key={`pad${i}`} />
              ) : (
                <button
                  type="button"
                  key={d}
                  class={formatDay(shown.year, shown.month, d) === value ? 'date-day selected' : 'date-day'}
                  aria-label={`${shown.year}年${shown.month + 1}月${d}日`}
                  onClick={() => {
                    onChange(formatDay(shown.year, shown.month, d));
                    setOpen(false);
                  }}
                >
                  {d}
                </button>
              ),
            )}
          </div>
        </div>
      )}
    </div>
  );
}

import { useLayoutEffect, useMemo, useRef, useState } from 'preact/hooks';
import type { Contact } from '../../api/types';
import { ContactName, contactChoiceLabel, popupPlace, useFollowScroll } from '../../components';
import { narrowingFilter } from './search';
import { pinyinOf, usePinyinEpoch } from './pinyinStore';
import { markStart, measureSince } from './timing';
import './contactChooser.css';

// Matches listed at once: enough to scroll through, few enough to open at once
// among 100,000; typing narrows the rest.
export const SHOWN_CHOICES = 50;

const fullPinyin = (c: Contact) => pinyinOf(c).full;

interface ContactChooserProps {
  name: string;
  // The chosen contact's id; empty for none.
  value: string;
  onChange: (id: string) => void;
  contacts: readonly Contact[];
  // All contacts, to tell same-name ones apart; defaults to `contacts`.
  all?: readonly Contact[];
  label?: string;
  // The field's name for assistive technology; the label, else the placeholder.
  ariaLabel?: string;
  placeholder?: string;
  // A first choice that stands for no contact ("所有联系人"); absent: none offered.
  noneLabel?: string;
  class?: string;
}

// The one contact chooser: a text field searched with the contacts page's
// rule (characters, pinyin, initials), listing the first matches under it.
// Arrows move, Enter or a click chooses, Escape closes the list (not the
// dialog around it).
export function ContactChooser({
  name,
  value,
  onChange,
  contacts,
  all,
  label,
  ariaLabel,
  placeholder = '搜索联系人',
  noneLabel,
  class: className,
}: ContactChooserProps) {
  const everyone = all ?? contacts;
  const pinyinEpoch = usePinyinEpoch();
  // biome-ignore lint/correctness/useExhaustiveDependencies: a new pinyin searches again.
  const filter = useMemo(() => narrowingFilter(contacts, fullPinyin), [contacts, pinyinEpoch]);
  const chosen = useMemo(() => everyone.find((c) => c.id === value), [everyone, value]);
  const chosenText = chosen ? contactChoiceLabel(chosen, everyone) : '';
  const [text, setText] = useState<string | null>(null);
  const [open, setOpen] = useState(false);
  const [active, setActive] = useState(0);
  const fieldRef = useRef<HTMLInputElement>(null);
  const listRef = useRef<HTMLDivElement>(null);
  const [place, setPlace] = useState<{ top: number; left: number; width: number } | null>(null);
  useFollowScroll(open);

  const query = text ?? '';
  const matches = useMemo(() => (open ? filter(query) : []), [open, filter, query]);
  const shown = matches.slice(0, SHOWN_CHOICES);
  const withNone = noneLabel !== undefined && query === '';
  // Choice i of the list: the "none" row first when offered.
  const choiceCount = shown.length + (withNone ? 1 : 0);
  const choiceAt = (i: number): string | null => (withNone ? (i === 0 ? '' : shown[i - 1].id) : shown[i].id);

  // "chooser-open": a click on the field until its list is on screen.
  useLayoutEffect(() => {
    if (open) measureSince('chooser-open');
  }, [open]);
  useLayoutEffect(() => {
    const field = fieldRef.current;
    const list = listRef.current;
    if (!open || !field || !list) return;
    const box = field.getBoundingClientRect();
    const next = popupPlace(
      box,
      { width: box.width, height: list.offsetHeight },
      { width: window.innerWidth, height: window.innerHeight },
      'left',
    );
    if (!place || place.top !== next.top || place.left !== next.left || place.width !== box.width)
      setPlace({ ...next, width: box.width });
  });

  // biome-ignore lint/correctness/useExhaustiveDependencies: each new active row is scrolled into view.
  useLayoutEffect(() => {
    if (open) listRef.current?.querySelector('.contact-choice.active')?.scrollIntoView?.({ block: 'nearest' });
  }, [open, active]);

  const openList = () => {
    if (open) return;
    markStart('chooser-open');
    setPlace(null);
    setActive(0);
    setOpen(true);
  };
  const close = () => {
    setOpen(false);
    setText(null);
  };
  const choose = (id: string) => {
    close();
    if (id !== value) onChange(id);
  };

  const onKeyDown = (e: KeyboardEvent) => {
    if (e.isComposing) return;
    if (e.key === 'ArrowDown' || e.key === 'ArrowUp') {
      e.preventDefault();
      if (!open) return openList();
      if (choiceCount === 0) return;
      setActive((a) => (e.key === 'ArrowDown' ? Math.min(a + 1, choiceCount - 1) : Math.max(a - 1, 0)));
    } else if (e.key === 'Enter' && open) {
      // Enter chooses here; it never saves the dialog around.
      e.preventDefault();
      e.stopPropagation();
      if (choiceCount > 0) choose(choiceAt(Math.min(active, choiceCount - 1)) ?? '');
    } else if (e.key === 'Escape' && open) {
      e.preventDefault();
      e.stopPropagation();
      close();
    }
  };

  const listId = `${name}-choices`;
  const field = (
    <div class={className ? `contact-chooser ${className}` : 'contact-chooser'}>
      <input
        ref={fieldRef}
        class="field"
        type="text"
        name={`${name}_search`}
        role="combobox"
        aria-expanded={open}
        aria-controls={listId}
        aria-autocomplete="list"
        aria-label={ariaLabel ?? label ?? placeholder}
        autocomplete="off"
        placeholder={chosen ? chosenText : (noneLabel ?? placeholder)}
        value={text ?? chosenText}
        onClick={openList}
        onFocus={(e) => e.currentTarget.select()}
        onInput={(e) => {
          setText(e.currentTarget.value);
          setActive(0);
          openList();
        }}
        onKeyDown={onKeyDown}
        onBlur={close}
      />
      <input type="hidden" name={name} value={value} />
      {open && (
        <div
          ref={listRef}
          id={listId}
          class="contact-chooser-list"
          role="listbox"
          style={
            place
              ? { top: `${place.top}px`, left: `${place.left}px`, width: `${place.width}px` }
              : { visibility: 'hidden' }
          }
          // The field keeps the focus while a choice is clicked.
          onMouseDown={(e) => e.preventDefault()}
        >
          {withNone && (
            // biome-ignore lint/a11y/useFocusableInteractive: the field keeps the focus and its arrow keys choose; a click on an option chooses it (the listbox pattern).
            // biome-ignore lint/a11y/useKeyWithClickEvents: the field keeps the focus and its arrow keys choose; a click on an option chooses it (the listbox pattern).
                <div
              role="option"
              class={active === 0 ? 'contact-choice active' : 'contact-choice'}
              aria-selected={value === ''}
              onClick={() => choose('')}
            >
              <span>{noneLabel}</span>
            </div>
          )}
          {shown.map((c, i) => {
            const at = i + (withNone ? 1 : 0);
            return (
              // biome-ignore lint/a11y/useFocusableInteractive: the field keeps the focus and its arrow keys choose; a click on an option chooses it (the listbox pattern).
              // biome-ignore lint/a11y/useKeyWithClickEvents: the field keeps the focus and its arrow keys choose; a click on an option chooses it (the listbox pattern).
                    <div
                key={c.id}
                role="option"
                data-id={c.id}
                class={active === at ? 'contact-choice active' : 'contact-choice'}
                aria-selected={c.id === value}
                onClick={() => choose(c.id)}
              >
                <ContactName contact={c} all={everyone} />
              </div>
            );
          })}
          {matches.length === 0 && <div class="contact-choice-note">没有匹配的联系人</div>}
          {matches.length > SHOWN_CHOICES && (
            <div class="contact-choice-note">{`还有 ${(matches.length - SHOWN_CHOICES).toLocaleString('zh-CN')} 位，输入更多文字缩小范围`}</div>
          )}
        </div>
      )}
    </div>
  );
  // Not inside a <label>: a click on a choice would then also click the field
  // and open the list again.
  return label === undefined ? (
    field
  ) : (
    <div class="contact-chooser-labelled">
      <span class="field-label">{label}</span>
      {field}
    </div>
  );
}

import type { ComponentChildren } from 'preact';
import { useEffect, useRef } from 'preact/hooks';
import { Glyph } from './icons';
import { isRepeatClick, useOnce } from './useOnce';

// What a failed save left to show: a sentence to act on and the core's own text (shown on hover).
export interface DialogFailure {
  sentence: string;
  details: string;
}

interface DialogProps {
  title: string;
  width: number;
  onClose: () => void;
  // A returned promise keeps the save button off (and Enter ignored) until it
  // settles: one click, one save.
  onSave: () => unknown;
  // Enter saves only when this holds; absent means always.
  canSave?: boolean;
  failure?: DialogFailure | null;
  // Kept for callers; the body always scrolls when the window is short.
  scrolls?: boolean;
  // The confirm button's text ("保存" unless given) and whether it is off.
  saveLabel?: string;
  saveDisabled?: boolean;
  children: ComponentChildren;
}

const FOCUSABLE =
  'a[href], button:not([disabled]), input:not([disabled]), select:not([disabled]), textarea:not([disabled]), [tabindex]:not([tabindex="-1"])';

export function focusableIn(root: HTMLElement): HTMLElement[] {
  return Array.from(root.querySelectorAll<HTMLElement>(FOCUSABLE));
}

// The dialog owns the keyboard while open: Escape closes, Enter saves (not in
// a text area, nor mid-composition), Tab cycles inside. A click on the
// backdrop does nothing, so a stray click never loses what was typed.
export function Dialog({
  title,
  width,
  onClose,
  onSave,
  canSave = true,
  failure,
  scrolls,
  saveLabel,
  saveDisabled,
  children,
}: DialogProps) {
  const panel = useRef<HTMLDivElement>(null);
  const { busy, once } = useOnce();
  const save = () => void once(onSave);
  const keys = useRef({ onClose, onSave: save, canSave });
  keys.current = { onClose, onSave: save, canSave: canSave && !saveDisabled };

  useEffect(() => {
    const root = panel.current;
    if (!root) return;
    const before = document.activeElement as HTMLElement | null;
    const first = root.querySelector<HTMLElement>('.dialog-body input, .dialog-body select, .dialog-body textarea');
    (first ?? focusableIn(root)[0])?.focus();
    return () => {
      if (before && document.contains(before)) before.focus();
    };
  }, []);

  const onKeyDown = (e: KeyboardEvent) => {
    if (e.isComposing) return;
    if (e.key === 'Escape') {
      e.preventDefault();
      e.stopPropagation();
      keys.current.onClose();
    } else if (e.key === 'Enter') {
      const target = e.target as HTMLElement;
      if (target.tagName === 'TEXTAREA' || target.tagName === 'BUTTON') return;
      e.preventDefault();
      e.stopPropagation();
      if (keys.current.canSave) keys.current.onSave();
    } else if (e.key === 'Tab' && panel.current) {
      const items = focusableIn(panel.current);
      if (items.length === 0) return;
      const at = items.indexOf(document.activeElement as HTMLElement);
      const next = e.shiftKey ? (at <= 0 ? items.length - 1 : at - 1) : at === items.length - 1 ? 0 : at + 1;
      e.preventDefault();
      items[next].focus();
    }
  };

  return (
    <div class="dialog-backdrop">
      <div
        ref={panel}
        class={scrolls ? 'dialog-panel scrolls' : 'dialog-panel'}
        style={{ width: `${width}px` }}
        role="dialog"
        aria-modal="true"
        aria-label={title}
        onKeyDown={onKeyDown}
      >
        <div class="dialog-header">
          <h2 class="dialog-title">{title}</h2>
          <button type="button" class="dialog-close" aria-label="关闭" onClick={onClose}>
            <Glyph name="cross" size={18} />
          </button>
        </div>
        <div class="dialog-body">
          {children}
          {failure && (
            // The sentence says what to do; the core's own text (a raw SQLite
            // cause) is no reading for the user and stays on hover only.
            <div class="dialog-failure" role="alert" title={failure.details || undefined}>
              <div class="dialog-failure-sentence">{failure.sentence}</div>
            </div>
          )}
        </div>
        <div class="dialog-footer">
          <button type="button" class="button-cancel" onClick={onClose}>
            取消
          </button>
          <button
            type="button"
            class="button-save"
            onClick={(e) => {
              if (!isRepeatClick(e)) save();
            }}
            disabled={Boolean(saveDisabled) || busy}
            aria-busy={busy || undefined}
          >
            {saveLabel ?? '保存'}
          </button>
        </div>
      </div>
    </div>
  );
}

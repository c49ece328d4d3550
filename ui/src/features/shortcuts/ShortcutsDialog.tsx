import { useEffect, useRef } from 'preact/hooks';
import { Glyph, keepTabInside, useFocusReturn } from '../../components';
import { SHORTCUTS } from './shortcutList';
import './shortcuts.css';

// The Help menu's "键盘快捷键": a list to read, closed by the cross, Esc or
// the button.
export function ShortcutsDialog({ onClose }: { onClose: () => void }) {
  const button = useRef<HTMLButtonElement>(null);
  const panel = useRef<HTMLDivElement>(null);
  useFocusReturn();
  useEffect(() => {
    button.current?.focus();
    const onKey = (e: KeyboardEvent) => {
      if (e.key === 'Escape') {
        e.preventDefault();
        onClose();
      }
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, [onClose]);
  return (
    <div class="dialog-backdrop">
      <div
        ref={panel}
        class="dialog-panel shortcuts-panel"
        role="dialog"
        aria-label="键盘快捷键"
        onKeyDown={(e) => keepTabInside(e, panel.current)}
      >
        <div class="dialog-header">
          <h2 class="dialog-title">键盘快捷键</h2>
          <button type="button" class="dialog-close" aria-label="关闭" onClick={onClose}>
            <Glyph name="cross" size={18} />
          </button>
        </div>
        <table class="shortcut-table">
          <tbody>
            {SHORTCUTS.map((s) => (
              <tr key={s.keys}>
                <td>
                  <kbd>{s.keys}</kbd>
                </td>
                <td>{s.what}</td>
              </tr>
            ))}
          </tbody>
        </table>
        <div class="dialog-footer">
          <button ref={button} type="button" class="button-save" onClick={onClose}>
            知道了
          </button>
        </div>
      </div>
    </div>
  );
}

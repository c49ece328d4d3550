import type { ComponentChildren } from 'preact';
import { Glyph } from './icons';

interface DialogProps {
  title: string;
  width: number;
  onClose: () => void;
  onSave: () => void;
  // At most 80 % of the window height, the content scrolling when taller.
  scrolls?: boolean;
  // The confirm button's text ("保存" unless given) and whether it is off.
  saveLabel?: string;
  saveDisabled?: boolean;
  children: ComponentChildren;
}

// A click on the backdrop does nothing and there are no keyboard shortcuts:
// only the cross and "取消" close without sending anything.
export function Dialog({ title, width, onClose, onSave, scrolls, saveLabel, saveDisabled, children }: DialogProps) {
  return (
    <div class="dialog-backdrop">
      <div
        class={scrolls ? 'dialog-panel scrolls' : 'dialog-panel'}
        style={{ width: `${width}px` }}
        role="dialog"
      >
        <div class="dialog-header">
          <h2 class="dialog-title">{title}</h2>
          <span class="dialog-close" onClick={onClose}>
            <Glyph name="cross" size={18} />
          </span>
        </div>
        <div class="dialog-body">{children}</div>
        <div class="dialog-footer">
          <button type="button" class="button-cancel" onClick={onClose}>
            取消
          </button>
          <button type="button" class="button-save" onClick={onSave} disabled={saveDisabled}>
            {saveLabel ?? '保存'}
          </button>
        </div>
      </div>
    </div>
  );
}

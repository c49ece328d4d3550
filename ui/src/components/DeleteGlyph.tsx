import { Glyph } from './icons';
import { isRepeatClick, useOnce } from './useOnce';

export const DELETE_QUESTION = '确认删除？';

interface DeleteGlyphProps {
  // A returned promise keeps the glyph off until the deletion is answered.
  onConfirm: () => unknown;
  // The question's further lines, say what goes with the record; may be asked for.
  details?: () => string | Promise<string>;
}

// Deletion starts only after the user confirms in the host's dialog.
export function DeleteGlyph({ onConfirm, details }: DeleteGlyphProps) {
  const { busy, once } = useOnce();
  const ask = async () => {
    const more = details ? await details() : '';
    if (window.confirm(more === '' ? DELETE_QUESTION : `${DELETE_QUESTION}\n${more}`)) await onConfirm();
  };
  return (
    <button
      type="button"
      class="delete-glyph"
      aria-label="删除"
      title="删除"
      disabled={busy}
      onClick={(e) => {
        if (!isRepeatClick(e)) void once(ask);
      }}
    >
      <Glyph name="trash" size={16} />
    </button>
  );
}

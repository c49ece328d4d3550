import { Glyph } from './icons';

export const DELETE_QUESTION = '确认删除？';

interface DeleteGlyphProps {
  onConfirm: () => void;
  // The question's further lines, say what goes with the record; may be asked for.
  details?: () => string | Promise<string>;
}

// Deletion starts only after the user confirms in the host's dialog.
export function DeleteGlyph({ onConfirm, details }: DeleteGlyphProps) {
  const ask = async () => {
    const more = details ? await details() : '';
    if (window.confirm(more === '' ? DELETE_QUESTION : `${DELETE_QUESTION}\n${more}`)) onConfirm();
  };
  return (
    <button type="button" class="delete-glyph" aria-label="删除" title="删除" onClick={() => void ask()}>
      <Glyph name="trash" size={16} />
    </button>
  );
}

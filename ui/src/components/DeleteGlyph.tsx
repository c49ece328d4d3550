import { Glyph } from './icons';

// Deletion starts only after the user confirms in the host's dialog.
export function DeleteGlyph({ onConfirm }: { onConfirm: () => void }) {
  return (
    <span
      class="delete-glyph"
      onClick={() => {
        if (window.confirm('确认删除？')) onConfirm();
      }}
    >
      <Glyph name="trash" size={16} />
    </span>
  );
}

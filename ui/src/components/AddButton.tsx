import { Glyph } from './icons';

interface AddButtonProps {
  // Begins with a space, e.g. " 新增联系人"; the button keeps it visible.
  label: string;
  onClick: () => void;
}

export function AddButton({ label, onClick }: AddButtonProps) {
  return (
    <button type="button" class="add-button" onClick={onClick}>
      <Glyph name="plus" size={16} />
      {label}
    </button>
  );
}

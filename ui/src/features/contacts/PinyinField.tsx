import { useState } from 'preact/hooks';
import type { Contact } from '../../api/types';
import { Field } from '../../components';
import { computePinyin } from './pinyin';
import { entryOf, savePinyinCorrection } from './pinyinStore';

// What the user typed in the field, or null while they have not touched it
// (the pinyin then follows the name).
export type PinyinEdit = string | null;

interface PinyinFieldProps {
  name: string;
  contact: Contact | null;
  onChange: (edit: PinyinEdit) => void;
}

// "拼音" in the contact editor: the name's pinyin, computed as the name is
// typed, or the user's own reading for the names no library reads right.
export function PinyinField({ name, contact, onChange }: PinyinFieldProps) {
  const stored = contact ? entryOf(contact.id) : undefined;
  const [edit, setEdit] = useState<PinyinEdit>(stored?.corrected ? stored.full : null);
  const shown = edit ?? computePinyin(name).full;
  return (
    <Field label="拼音">
      <input
        class="field"
        type="text"
        name="pinyin"
        placeholder="随姓名自动生成，可修改"
        value={shown}
        onInput={(e) => {
          const text = e.currentTarget.value;
          setEdit(text);
          onChange(text);
        }}
      />
    </Field>
  );
}

// After the editor saved: the typed pinyin goes with the contact (the edited
// one, or the one just created).
export async function savePinyinEdit(edit: PinyinEdit, contact: Contact, name: string): Promise<void> {
  if (edit === null) return;
  await savePinyinCorrection({ id: contact.id, name }, edit);
}

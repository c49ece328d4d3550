import { useState } from 'preact/hooks';
import { useAppStore } from '../../store/useAppStore';
import type { Contact } from '../../api/types';
import { failureText } from '../../api/errorText';
import { Dialog, Field, FieldRow, Input, TextArea, useForm, type DialogFailure } from '../../components';
import { PinyinField, savePinyinEdit, type PinyinEdit } from './PinyinField';
import { AVATAR_COLORS, canSaveContact, createRequest, initialContactForm, updateRequest } from './contactForm';

interface ContactEditorProps {
  // The contact to edit; null creates a new one.
  contact: Contact | null;
  onClose: () => void;
}

export function ContactEditor({ contact, onClose }: ContactEditorProps) {
  const createContact = useAppStore((s) => s.createContact);
  const updateContact = useAppStore((s) => s.updateContact);
  const takeError = useAppStore((s) => s.takeError);
  const { form, setForm, bind } = useForm(() => initialContactForm(contact));
  const [failure, setFailure] = useState<DialogFailure | null>(null);
  const [pinyin, setPinyin] = useState<PinyinEdit>(null);

  const save = async () => {
    if (!canSaveContact(form)) return;
    // A failure keeps the dialog open with what was typed.
    const saved = contact
      ? (await updateContact(updateRequest(contact.id, form))) && contact
      : await createContact(createRequest(form));
    if (saved) {
      await savePinyinEdit(pinyin, saved, form.name);
      onClose();
    } else setFailure(failureText(takeError(), 'contact'));
  };

  return (
    <Dialog
      title={contact ? '编辑联系人' : '新增联系人'}
      width={440}
      scrolls
      onClose={onClose}
      onSave={save}
      canSave={canSaveContact(form)}
      failure={failure}
    >
      <Field label="姓名 *">
        <Input type="text" {...bind('name')} />
      </Field>
      <PinyinField name={form.name} contact={contact} onChange={setPinyin} />
      <FieldRow>
        <Field label="电话">
          <Input type="text" {...bind('phone')} />
        </Field>
        <Field label="邮箱">
          <Input type="text" {...bind('email')} />
        </Field>
      </FieldRow>
      <FieldRow>
        <Field label="公司">
          <Input type="text" {...bind('company')} />
        </Field>
        <Field label="职位">
          <Input type="text" {...bind('position')} />
        </Field>
      </FieldRow>
      <Field label="标签（逗号分隔）">
        <Input type="text" placeholder="朋友,同事,VIP" {...bind('tags')} />
      </Field>
      <div>
        <span class="field-label">头像颜色</span>
        <div class="color-choices" role="radiogroup" aria-label="头像颜色">
          {AVATAR_COLORS.map((color) => (
            // biome-ignore lint/a11y/useSemanticElements: colour swatches drawn as buttons in a radio group, with the arrow keys of one.
            <button
              type="button"
              key={color}
              role="radio"
              aria-checked={form.avatar_color === color}
              aria-label={color}
              data-color={color}
              class={form.avatar_color === color ? 'color-choice chosen' : 'color-choice'}
              style={{ background: color }}
              // A second click leaves a new contact's colour to the core again; an
              // edited contact always keeps one (the core would reset it otherwise).
              onClick={() => setForm((f) => ({ ...f, avatar_color: f.avatar_color === color && !contact ? '' : color }))}
            />
          ))}
        </div>
      </div>
      <Field label="备注">
        <TextArea rows={3} {...bind('notes')} />
      </Field>
    </Dialog>
  );
}

import type { JSX } from 'preact';
import { useState } from 'preact/hooks';
import { appStore, useAppStore } from '../../store/appStore';
import type { Contact } from '../../api/types';
import { Dialog, Field, FieldRow } from '../../components';
import { PinyinField, savePinyinEdit, type PinyinEdit } from './PinyinField';
import { canSaveContact, createRequest, initialContactForm, updateRequest, type ContactForm } from './contactForm';

interface ContactEditorProps {
  // The contact to edit; null creates a new one.
  contact: Contact | null;
  onClose: () => void;
}

type TextKey = Exclude<keyof ContactForm, 'avatar_color'>;

export function ContactEditor({ contact, onClose }: ContactEditorProps) {
  const createContact = useAppStore((s) => s.createContact);
  const updateContact = useAppStore((s) => s.updateContact);
  const [form, setForm] = useState(() => initialContactForm(contact));
  const [pinyin, setPinyin] = useState<PinyinEdit>(null);

  const bind = (key: TextKey) => ({
    value: form[key],
    onInput: (e: JSX.TargetedEvent<HTMLInputElement | HTMLTextAreaElement>) => {
      const value = e.currentTarget.value;
      setForm((f) => ({ ...f, [key]: value }));
    },
  });

  const save = async () => {
    if (!canSaveContact(form)) return;
    // The store actions capture failures, so the dialog closes either way and
    // the banner shows what went wrong.
    const idsBefore = new Set(appStore.getState().contacts.map((c) => c.id));
    if (contact) await updateContact(updateRequest(contact.id, form));
    else await createContact(createRequest(form));
    await savePinyinEdit(pinyin, contact, form.name, idsBefore);
    onClose();
  };

  return (
    <Dialog title={contact ? '编辑联系人' : '新增联系人'} width={440} scrolls onClose={onClose} onSave={() => void save()}>
      <Field label="姓名 *">
        <input class="field" type="text" name="name" {...bind('name')} />
      </Field>
      <PinyinField name={form.name} contact={contact} onChange={setPinyin} />
      <FieldRow>
        <Field label="电话">
          <input class="field" type="text" name="phone" {...bind('phone')} />
        </Field>
        <Field label="邮箱">
          <input class="field" type="text" name="email" {...bind('email')} />
        </Field>
      </FieldRow>
      <FieldRow>
        <Field label="公司">
          <input class="field" type="text" name="company" {...bind('company')} />
        </Field>
        <Field label="职位">
          <input class="field" type="text" name="position" {...bind('position')} />
        </Field>
      </FieldRow>
      <Field label="标签（逗号分隔）">
        <input class="field" type="text" name="tags" placeholder="朋友,同事,VIP" {...bind('tags')} />
      </Field>
      <Field label="备注">
        <textarea class="field" name="notes" rows={3} {...bind('notes')} />
      </Field>
    </Dialog>
  );
}

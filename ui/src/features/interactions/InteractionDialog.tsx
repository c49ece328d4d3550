import type { JSX } from 'preact';
import { useState } from 'preact/hooks';
import { useAppStore } from '../../store/appStore';
import { Dialog, Field, FieldRow } from '../../components';
import {
  INTERACTION_TYPES,
  canSaveInteraction,
  initialInteractionForm,
  interactionRequest,
  type InteractionForm,
} from './interactionForm';

// `contactId` fills in the contact (opened from a person or a reminder).
export function InteractionDialog({ onClose, contactId }: { onClose: () => void; contactId?: string }) {
  const contacts = useAppStore((s) => s.contacts);
  const createInteraction = useAppStore((s) => s.createInteraction);
  const [form, setForm] = useState(() => ({
    ...initialInteractionForm(new Date()),
    ...(contactId === undefined ? {} : { contact_id: contactId }),
  }));

  const bind = (key: keyof InteractionForm) => ({
    value: form[key],
    onInput: (e: JSX.TargetedEvent<HTMLInputElement | HTMLSelectElement | HTMLTextAreaElement>) => {
      const value = e.currentTarget.value;
      setForm((f) => ({ ...f, [key]: value }));
    },
  });

  const save = async () => {
    if (!canSaveInteraction(form)) return;
    await createInteraction(interactionRequest(form));
    onClose();
  };

  return (
    <Dialog title="记录互动" width={400} onClose={onClose} onSave={() => void save()}>
      <Field label="联系人 *">
        <select class="field" name="contact_id" {...bind('contact_id')}>
          <option value="">选择联系人</option>
          {contacts.map((c) => (
            <option key={c.id} value={c.id}>
              {c.name}
            </option>
          ))}
        </select>
      </Field>
      <FieldRow>
        <Field label="互动类型">
          <select class="field" name="interaction_type" {...bind('interaction_type')}>
            {INTERACTION_TYPES.map((t) => (
              <option key={t} value={t}>
                {t}
              </option>
            ))}
          </select>
        </Field>
        <Field label="日期">
          <input class="field" type="date" name="date" {...bind('date')} />
        </Field>
      </FieldRow>
      <Field label="内容">
        <textarea class="field" name="content" rows={3} {...bind('content')} />
      </Field>
    </Dialog>
  );
}

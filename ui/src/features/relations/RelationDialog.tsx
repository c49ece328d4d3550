import type { JSX } from 'preact';
import { useMemo, useState } from 'preact/hooks';
import { useAppStore } from '../../store/appStore';
import { Dialog, Field } from '../../components';
import { RELATION_TYPES, canSaveRelation, initialRelationForm, relationRequest, toChoices, type RelationForm } from './relationForm';

// `fromContactId` fills in contact A (opened from a person's page).
export function RelationDialog({ onClose, fromContactId }: { onClose: () => void; fromContactId?: string }) {
  const contacts = useAppStore((s) => s.contacts);
  const createRelation = useAppStore((s) => s.createRelation);
  const defaultType = useAppStore((s) => s.settings.default_relation_type);
  const [form, setForm] = useState(() => ({
    ...initialRelationForm(defaultType),
    ...(fromContactId === undefined ? {} : { from_contact_id: fromContactId }),
  }));
  const bChoices = useMemo(() => toChoices(contacts, form.from_contact_id), [contacts, form.from_contact_id]);

  const bind = (key: keyof RelationForm) => ({
    value: form[key],
    onInput: (e: JSX.TargetedEvent<HTMLInputElement | HTMLSelectElement>) => {
      const value = e.currentTarget.value;
      setForm((f) => ({ ...f, [key]: value }));
    },
  });

  const save = async () => {
    // Missing or equal ends: nothing happens and the dialog stays open.
    if (!canSaveRelation(form)) return;
    await createRelation(relationRequest(form));
    onClose();
  };

  return (
    <Dialog title="添加关系" width={400} onClose={onClose} onSave={() => void save()}>
      <Field label="联系人 A *">
        <select class="field" name="from_contact_id" {...bind('from_contact_id')}>
          <option value="">选择联系人</option>
          {contacts.map((c) => (
            <option key={c.id} value={c.id}>
              {c.name}
            </option>
          ))}
        </select>
      </Field>
      <Field label="联系人 B *">
        <select class="field" name="to_contact_id" {...bind('to_contact_id')}>
          <option value="">选择联系人</option>
          {bChoices.map((c) => (
            <option key={c.id} value={c.id}>
              {c.name}
            </option>
          ))}
        </select>
      </Field>
      <Field label="关系类型">
        <select class="field" name="relation_type" {...bind('relation_type')}>
          {RELATION_TYPES.map((t) => (
            <option key={t} value={t}>
              {t}
            </option>
          ))}
        </select>
      </Field>
      <Field label="备注">
        <input class="field" type="text" name="notes" {...bind('notes')} />
      </Field>
    </Dialog>
  );
}

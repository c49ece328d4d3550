import { useMemo, useState } from 'preact/hooks';
import { useAppStore } from '../../store/useAppStore';
import type { Relation } from '../../api/types';
import { failureText } from '../../api/errorText';
import { Dialog, Field, Input, Select, useForm, type DialogFailure } from '../../components';
import { ContactChooser } from '../contacts/ContactChooser';
import {
  RELATION_TYPES,
  canSaveRelation,
  editRelationForm,
  initialRelationForm,
  relationEdit,
  relationRequest,
  toChoices,
} from './relationForm';

interface RelationDialogProps {
  // The relation to edit; absent adds a new one.
  relation?: Relation;
  // Fills in contact A of a new one (opened from a person's page).
  fromContactId?: string;
  onClose: () => void;
}

export function RelationDialog({ relation, fromContactId, onClose }: RelationDialogProps) {
  const contacts = useAppStore((s) => s.contacts);
  const createRelation = useAppStore((s) => s.createRelation);
  const updateRelation = useAppStore((s) => s.updateRelation);
  const takeError = useAppStore((s) => s.takeError);
  const defaultType = useAppStore((s) => s.settings.default_relation_type);
  const { form, setForm, bind } = useForm(() =>
    relation
      ? editRelationForm(relation)
      : { ...initialRelationForm(defaultType), ...(fromContactId === undefined ? {} : { from_contact_id: fromContactId }) },
  );
  const [failure, setFailure] = useState<DialogFailure | null>(null);
  const bChoices = useMemo(() => toChoices(contacts, form.from_contact_id), [contacts, form.from_contact_id]);
  // A stored type outside the list stays choosable when editing.
  const types = relation && !(RELATION_TYPES as readonly string[]).includes(relation.relation_type)
    ? [...RELATION_TYPES, relation.relation_type]
    : RELATION_TYPES;

  const save = async () => {
    // Missing or equal ends: nothing happens and the dialog stays open.
    if (!canSaveRelation(form)) return;
    const saved = relation
      ? await updateRelation(relationEdit(relation, form))
      : await createRelation(relationRequest(form));
    if (saved) onClose();
    else setFailure(failureText(takeError(), 'record'));
  };

  return (
    <Dialog
      title={relation ? '编辑关系' : '添加关系'}
      width={400}
      onClose={onClose}
      onSave={save}
      canSave={canSaveRelation(form)}
      failure={failure}
    >
      <ContactChooser
        label="联系人 A *"
        name="from_contact_id"
        contacts={contacts}
        value={form.from_contact_id}
        onChange={(from_contact_id) => setForm((f) => ({ ...f, from_contact_id }))}
      />
      <ContactChooser
        label="联系人 B *"
        name="to_contact_id"
        contacts={bChoices}
        all={contacts}
        value={form.to_contact_id}
        onChange={(to_contact_id) => setForm((f) => ({ ...f, to_contact_id }))}
      />
      <Field label="关系类型">
        <Select {...bind('relation_type')}>
          {types.map((t) => (
            <option key={t} value={t}>
              {t}
            </option>
          ))}
        </Select>
      </Field>
      <Field label="备注">
        <Input type="text" {...bind('notes')} />
      </Field>
    </Dialog>
  );
}

import { useState } from 'preact/hooks';
import { useAppStore } from '../../store/useAppStore';
import type { Interaction } from '../../api/types';
import { failureText } from '../../api/errorText';
import {
  DateField,
  Dialog,
  Field,
  FieldRow,
  readDay,
  Select,
  TextArea,
  useForm,
  type DialogFailure,
} from '../../components';
import { ContactChooser } from '../contacts/ContactChooser';
import {
  INTERACTION_TYPES,
  canSaveInteraction,
  editInteractionForm,
  initialInteractionForm,
  interactionEdit,
  interactionRequest,
} from './interactionForm';

interface InteractionDialogProps {
  // The interaction to edit; absent records a new one.
  interaction?: Interaction;
  // Fills in the contact of a new one (opened from a person or a reminder).
  contactId?: string;
  onClose: () => void;
}

export function InteractionDialog({ interaction, contactId, onClose }: InteractionDialogProps) {
  const contacts = useAppStore((s) => s.contacts);
  const createInteraction = useAppStore((s) => s.createInteraction);
  const updateInteraction = useAppStore((s) => s.updateInteraction);
  const takeError = useAppStore((s) => s.takeError);
  const { form, setForm, bind } = useForm(() =>
    interaction
      ? editInteractionForm(interaction)
      : { ...initialInteractionForm(new Date()), ...(contactId === undefined ? {} : { contact_id: contactId }) },
  );
  const [failure, setFailure] = useState<DialogFailure | null>(null);
  const types = interaction && !(INTERACTION_TYPES as readonly string[]).includes(interaction.interaction_type)
    ? [...INTERACTION_TYPES, interaction.interaction_type]
    : INTERACTION_TYPES;

  const save = async () => {
    if (!canSaveInteraction(form)) return;
    // Only a real day is saved: anything else says why and stays in the field.
    const day = readDay(form.date);
    if (!day.ok) {
      setFailure({ sentence: day.problem, details: '' });
      return;
    }
    const typed = { ...form, date: day.day };
    setForm(typed);
    const saved = interaction
      ? await updateInteraction(interactionEdit(interaction, typed))
      : await createInteraction(interactionRequest(typed));
    if (saved) onClose();
    else setFailure(failureText(takeError(), 'record'));
  };

  return (
    <Dialog
      title={interaction ? '编辑互动' : '记录互动'}
      width={400}
      onClose={onClose}
      onSave={save}
      canSave={canSaveInteraction(form)}
      failure={failure}
    >
      <ContactChooser
        label="联系人 *"
        name="contact_id"
        contacts={contacts}
        value={form.contact_id}
        onChange={(contact_id) => setForm((f) => ({ ...f, contact_id }))}
      />
      <FieldRow>
        <Field label="互动类型">
          <Select {...bind('interaction_type')}>
            {types.map((t) => (
              <option key={t} value={t}>
                {t}
              </option>
            ))}
          </Select>
        </Field>
        <Field label="日期">
          <DateField name="date" value={form.date} onChange={(date) => setForm((f) => ({ ...f, date }))} />
        </Field>
      </FieldRow>
      <Field label="内容">
        <TextArea rows={3} {...bind('content')} />
      </Field>
    </Dialog>
  );
}

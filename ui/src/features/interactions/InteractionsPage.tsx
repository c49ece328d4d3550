import { useEffect, useMemo, useState } from 'preact/hooks';
import { useAppStore } from '../../store/useAppStore';
import { usePageRequests } from '../../store/pageRequests';
import type { Contact, Interaction } from '../../api/types';
import {
  AddButton,
  ContactName,
  DeleteGlyph,
  EmptyText,
  Glyph,
  ListCard,
  ListRegion,
  PageFrame,
  UNKNOWN_NAME,
  contactChoiceLabel,
  shownDate,
} from '../../components';
import { InteractionDialog } from './InteractionDialog';
import './interactions.css';

interface InteractionCardProps {
  interaction: Interaction;
  contact: Contact | undefined;
  contacts: readonly Contact[];
  onEdit: (interaction: Interaction) => void;
  onDelete: (id: string) => void;
}

function InteractionCard({ interaction, contact, contacts, onEdit, onDelete }: InteractionCardProps) {
  return (
    <ListCard>
      <div class="interaction-text">
        <div class="interaction-head">
          {contact ? (
            <ContactName class="interaction-name" contact={contact} all={contacts} />
          ) : (
            <span class="interaction-name">{UNKNOWN_NAME}</span>
          )}
          <span class="interaction-type">{interaction.interaction_type}</span>
        </div>
        {interaction.content !== '' && <div class="interaction-content">{interaction.content}</div>}
        <div class="interaction-date">{shownDate(interaction.date)}</div>
      </div>
      <button type="button" class="edit-glyph" aria-label="编辑" title="编辑" onClick={() => onEdit(interaction)}>
        <Glyph name="pencil" size={16} />
      </button>
      <DeleteGlyph onConfirm={() => onDelete(interaction.id)} />
    </ListCard>
  );
}

export function InteractionsPage() {
  const interactions = useAppStore((s) => s.interactions);
  const contacts = useAppStore((s) => s.contacts);
  const loadInteractions = useAppStore((s) => s.loadInteractions);
  const loadContacts = useAppStore((s) => s.loadContacts);
  const deleteInteraction = useAppStore((s) => s.deleteInteraction);
  // null: closed; 'new': recording one; otherwise the interaction being edited.
  const [dialog, setDialog] = useState<Interaction | 'new' | null>(null);
  usePageRequests((request) => request.kind === 'new' && setDialog('new'));
  const [filter, setFilter] = useState('');
  const byId = useMemo(() => new Map(contacts.map((c) => [c.id, c])), [contacts]);

  // The core answers for the chosen contact: all of its records, not only the latest.
  useEffect(() => {
    void loadInteractions(filter === '' ? null : filter);
  }, [loadInteractions, filter]);
  useEffect(() => {
    void loadContacts();
  }, [loadContacts]);

  return (
    <PageFrame title="互动记录" action={<AddButton label=" 记录互动" onClick={() => setDialog('new')} />}>
      <select
        class="field interaction-filter"
        name="contact_filter"
        aria-label="按联系人筛选"
        value={filter}
        onInput={(e) => setFilter(e.currentTarget.value)}
      >
        <option value="">所有联系人</option>
        {contacts.map((c) => (
          <option key={c.id} value={c.id}>
            {contactChoiceLabel(c, contacts)}
          </option>
        ))}
      </select>
      <ListRegion>
        {interactions.length === 0 ? (
          <EmptyText>暂无互动记录</EmptyText>
        ) : (
          interactions.map((it) => (
            <InteractionCard
              key={it.id}
              interaction={it}
              contact={byId.get(it.contact_id)}
              contacts={contacts}
              onEdit={setDialog}
              onDelete={(id) => void deleteInteraction(id)}
            />
          ))
        )}
      </ListRegion>
      {dialog !== null && (
        <InteractionDialog interaction={dialog === 'new' ? undefined : dialog} onClose={() => setDialog(null)} />
      )}
    </PageFrame>
  );
}

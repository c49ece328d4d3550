import { useCallback, useEffect, useMemo, useState } from 'preact/hooks';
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
  shownDate,
} from '../../components';
import { WindowedList } from '../../components/WindowedList';
import { ContactChooser } from '../contacts/ContactChooser';
import { InteractionDialog } from './InteractionDialog';
import { shownCountText } from './interactionForm';
import './interactions.css';

interface InteractionCardProps {
  interaction: Interaction;
  contact: Contact | undefined;
  contacts: readonly Contact[];
  onEdit: (interaction: Interaction) => void;
  onDelete: (id: string) => Promise<unknown>;
}

const CARD_GAP = 8;
const estimateCardHeight = (i: Interaction) => (i.content === '' ? 66 : 86);
const interactionKey = (i: Interaction) => i.id;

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
  const loaded = useAppStore((s) => s.interactionsLoaded);
  const contacts = useAppStore((s) => s.contacts);
  const dashboard = useAppStore((s) => s.dashboard);
  const loadInteractions = useAppStore((s) => s.loadInteractions);
  const loadContacts = useAppStore((s) => s.loadContacts);
  const loadDashboard = useAppStore((s) => s.loadDashboard);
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
    // The count of all of them, for "显示最近 50 条，共 N 条".
    void loadDashboard();
  }, [loadContacts, loadDashboard]);

  // The count beside the filter follows each change.
  const onDelete = useCallback(
    async (id: string) => {
      if (await deleteInteraction(id)) void loadDashboard();
    },
    [deleteInteraction, loadDashboard],
  );
  const renderCard = useCallback(
    (it: Interaction) => (
      <InteractionCard
        interaction={it}
        contact={byId.get(it.contact_id)}
        contacts={contacts}
        onEdit={setDialog}
        onDelete={onDelete}
      />
    ),
    [byId, contacts, onDelete],
  );
  // A contact's list is all of theirs; the latest 50 are told against the
  // count of all, once the dashboard has said it.
  const countText = !loaded
    ? ''
    : filter !== ''
      ? shownCountText(interactions.length, null)
      : dashboard
        ? shownCountText(interactions.length, dashboard.interaction_count)
        : '';

  return (
    <PageFrame title="互动记录" action={<AddButton label=" 记录互动" onClick={() => setDialog('new')} />}>
      <div class="interaction-filter-row">
        <ContactChooser
          class="interaction-filter"
          name="contact_filter"
          placeholder="按联系人筛选"
          noneLabel="所有联系人"
          contacts={contacts}
          value={filter}
          onChange={setFilter}
        />
        {countText !== '' && <span class="interaction-count">{countText}</span>}
      </div>
      {!loaded ? (
        <ListRegion>
          <div class="list-loading" role="status">
            正在读取互动记录…
          </div>
        </ListRegion>
      ) : interactions.length === 0 ? (
        <ListRegion>
          <EmptyText>暂无互动记录</EmptyText>
        </ListRegion>
      ) : (
        <WindowedList
          items={interactions}
          keyOf={interactionKey}
          estimateHeight={estimateCardHeight}
          gap={CARD_GAP}
          renderItem={renderCard}
          resetKey={filter}
        />
      )}
      {dialog !== null && (
        <InteractionDialog
          interaction={dialog === 'new' ? undefined : dialog}
          onClose={() => {
            setDialog(null);
            void loadDashboard();
          }}
        />
      )}
    </PageFrame>
  );
}

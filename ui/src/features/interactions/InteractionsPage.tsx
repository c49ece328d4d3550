import { useEffect, useMemo, useState } from 'preact/hooks';
import { useAppStore } from '../../store/appStore';
import { usePageRequests } from '../../store/pageRequests';
import type { Interaction } from '../../api/types';
import { AddButton, DeleteGlyph, EmptyText, ListCard, ListRegion, PageFrame } from '../../components';
import { InteractionDialog } from './InteractionDialog';
import { filterInteractions, nameIndex, shownDate, shownName } from './interactionForm';
import './interactions.css';

function InteractionCard({ interaction, name, onDelete }: { interaction: Interaction; name: string; onDelete: (id: string) => void }) {
  return (
    <ListCard>
      <div class="interaction-text">
        <div>
          <span class="interaction-name">{name}</span>
          <span class="interaction-type">{interaction.interaction_type}</span>
        </div>
        {interaction.content !== '' && <div class="interaction-content">{interaction.content}</div>}
        <div class="interaction-date">{shownDate(interaction.date)}</div>
      </div>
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
  const [dialogOpen, setDialogOpen] = useState(false);
  usePageRequests((request) => request.kind === 'new' && setDialogOpen(true));
  const [filter, setFilter] = useState('');
  const names = useMemo(() => nameIndex(contacts), [contacts]);
  // The filter narrows the loaded list; no request is sent for it.
  const shown = useMemo(() => filterInteractions(interactions, filter), [interactions, filter]);

  useEffect(() => {
    void loadInteractions();
    void loadContacts();
  }, [loadInteractions, loadContacts]);

  return (
    <PageFrame title="互动记录" action={<AddButton label=" 记录互动" onClick={() => setDialogOpen(true)} />}>
      <select
        class="field interaction-filter"
        name="contact_filter"
        value={filter}
        onInput={(e) => setFilter(e.currentTarget.value)}
      >
        <option value="">所有联系人</option>
        {contacts.map((c) => (
          <option key={c.id} value={c.id}>
            {c.name}
          </option>
        ))}
      </select>
      <ListRegion>
        {shown.length === 0 ? (
          <EmptyText>暂无互动记录</EmptyText>
        ) : (
          shown.map((it) => (
            <InteractionCard
              key={it.id}
              interaction={it}
              name={shownName(names, it.contact_id)}
              onDelete={(id) => void deleteInteraction(id)}
            />
          ))
        )}
      </ListRegion>
      {dialogOpen && <InteractionDialog onClose={() => setDialogOpen(false)} />}
    </PageFrame>
  );
}

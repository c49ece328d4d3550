import { useEffect, useMemo, useState } from 'preact/hooks';
import { useAppStore } from '../../store/appStore';
import { usePageRequests } from '../../store/pageRequests';
import type { Relation } from '../../api/types';
import { AddButton, Avatar, DeleteGlyph, EmptyText, ListCard, ListRegion, PageFrame } from '../../components';
import { indexContacts, shownContact, type ContactIndex } from './contactLookup';
import { RelationDialog } from './RelationDialog';
import './relations.css';

function RelationCard({ relation, index, onDelete }: { relation: Relation; index: ContactIndex; onDelete: (id: string) => void }) {
  const a = shownContact(index, relation.from_contact_id);
  const b = shownContact(index, relation.to_contact_id);
  return (
    <ListCard style={{ padding: '14px 16px' }}>
      <Avatar name={a.name} color={a.color} size={32} fontSize={14} />
      <div class="relation-text">
        <div>
          <span class="relation-name">{a.name}</span>
          <span class="relation-type">{`— ${relation.relation_type} —`}</span>
          <span class="relation-name">{b.name}</span>
        </div>
        {relation.notes !== '' && <div class="relation-notes">{relation.notes}</div>}
      </div>
      <DeleteGlyph onConfirm={() => onDelete(relation.id)} />
    </ListCard>
  );
}

export function RelationsPage() {
  const relations = useAppStore((s) => s.relations);
  const contacts = useAppStore((s) => s.contacts);
  const loadRelations = useAppStore((s) => s.loadRelations);
  const loadContacts = useAppStore((s) => s.loadContacts);
  const deleteRelation = useAppStore((s) => s.deleteRelation);
  const [dialogOpen, setDialogOpen] = useState(false);
  usePageRequests((request) => request.kind === 'new' && setDialogOpen(true));
  const index = useMemo(() => indexContacts(contacts), [contacts]);

  useEffect(() => {
    void loadRelations();
    void loadContacts();
  }, [loadRelations, loadContacts]);

  return (
    <PageFrame title="关系网" action={<AddButton label=" 添加关系" onClick={() => setDialogOpen(true)} />}>
      <ListRegion>
        {relations.length === 0 ? (
          <EmptyText>还没有关系记录，先添加联系人再建立关系</EmptyText>
        ) : (
          relations.map((r) => (
            <RelationCard key={r.id} relation={r} index={index} onDelete={(id) => void deleteRelation(id)} />
          ))
        )}
      </ListRegion>
      {dialogOpen && <RelationDialog onClose={() => setDialogOpen(false)} />}
    </PageFrame>
  );
}

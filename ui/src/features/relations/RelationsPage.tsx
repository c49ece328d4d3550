import { useCallback, useEffect, useMemo, useState } from 'preact/hooks';
import { useAppStore } from '../../store/useAppStore';
import { usePageRequests } from '../../store/pageRequests';
import type { Relation } from '../../api/types';
import type { Contact } from '../../api/types';
import { AddButton, Avatar, DeleteGlyph, EmptyText, Glyph, ListCard, ListRegion, PageFrame, distinguishing } from '../../components';
import { WindowedList } from '../../components/WindowedList';
import { GraphView } from './graph/GraphView';
import { indexContacts, shownContact, type ContactIndex } from './contactLookup';
import { RelationDialog } from './RelationDialog';
import './relations.css';

interface RelationCardProps {
  relation: Relation;
  index: ContactIndex;
  contacts: readonly Contact[];
  onEdit: (relation: Relation) => void;
  onDelete: (id: string) => Promise<unknown>;
}

const CARD_GAP = 8;
const estimateCardHeight = () => 62;
const rowKey = (row: number) => String(row);

// A name, with the company or phone in grey when another contact shares it.
function NameOf({ id, index, contacts }: { id: string; index: ContactIndex; contacts: readonly Contact[] }) {
  const shown = shownContact(index, id);
  const c = index.get(id) as Contact | undefined;
  const extra = c ? distinguishing(c, contacts) : '';
  return (
    <span class="relation-name" title={shown.name}>
      {shown.name}
      {extra !== '' && <span class="name-extra">{` ${extra}`}</span>}
    </span>
  );
}

function RelationCard({ relation, index, contacts, onEdit, onDelete }: RelationCardProps) {
  const a = shownContact(index, relation.from_contact_id);
  return (
    <ListCard style={{ padding: '14px 16px' }}>
      <Avatar name={a.name} color={a.color} size={32} fontSize={14} />
      <div class="relation-text">
        <div class="relation-line">
          <NameOf id={relation.from_contact_id} index={index} contacts={contacts} />
          <span class="relation-type">{`— ${relation.relation_type} —`}</span>
          <NameOf id={relation.to_contact_id} index={index} contacts={contacts} />
        </div>
        {relation.notes !== '' && <div class="relation-notes">{relation.notes}</div>}
      </div>
      <button type="button" class="edit-glyph" aria-label="编辑" title="编辑" onClick={() => onEdit(relation)}>
        <Glyph name="pencil" size={16} />
      </button>
      <DeleteGlyph onConfirm={() => onDelete(relation.id)} />
    </ListCard>
  );
}

// A row whose page is still being read: the card's size, no text.
function PendingCard() {
  return (
    <ListCard style={{ padding: '14px 16px' }}>
      <div class="relation-pending" aria-hidden="true" />
    </ListCard>
  );
}

export function RelationsPage() {
  const total = useAppStore((s) => s.relationTotal);
  const pages = useAppStore((s) => s.relationPages);
  const pageSize = useAppStore((s) => s.relationPageSize);
  const contacts = useAppStore((s) => s.contacts);
  const loadRelations = useAppStore((s) => s.loadRelations);
  const loadRelationPage = useAppStore((s) => s.loadRelationPage);
  const loadContacts = useAppStore((s) => s.loadContacts);
  const deleteRelation = useAppStore((s) => s.deleteRelation);
  // null: closed; 'new': adding one; otherwise the relation being edited.
  const [dialog, setDialog] = useState<Relation | 'new' | null>(null);
  const [view, setView] = useState<'list' | 'graph'>('list');
  usePageRequests((request) => request.kind === 'new' && setDialog('new'));
  const index = useMemo(() => indexContacts(contacts), [contacts]);
  // The list's rows are positions; each shows its relation once its page is read.
  const rows = useMemo(() => Array.from({ length: total ?? 0 }, (_, i) => i), [total]);

  useEffect(() => {
    void loadRelations();
    void loadContacts();
  }, [loadRelations, loadContacts]);

  const onDelete = useCallback((id: string) => deleteRelation(id), [deleteRelation]);
  const renderRow = useCallback(
    (row: number) => {
      const page = pageSize > 0 ? Math.floor(row / pageSize) : 0;
      const relation = pages.get(page)?.[row - page * pageSize];
      if (!relation) {
        // Asked for after this render; a page already asked for is not asked again.
        queueMicrotask(() => void loadRelationPage(page));
        return <PendingCard />;
      }
      return <RelationCard relation={relation} index={index} contacts={contacts} onEdit={setDialog} onDelete={onDelete} />;
    },
    [pages, pageSize, index, contacts, onDelete, loadRelationPage],
  );

  return (
    <PageFrame
      title="关系网"
      action={
        <div class="relations-actions">
          {/* biome-ignore lint/a11y/useSemanticElements: a fieldset would bring its own border and legend into the switch. */}
          <div class="segmented" role="group" aria-label="列表 / 图谱">
            {(['list', 'graph'] as const).map((v) => (
              <button
                key={v}
                type="button"
                class={view === v ? 'segment active' : 'segment'}
                aria-pressed={view === v}
                onClick={() => setView(v)}
              >
                {v === 'list' ? '列表' : '图谱'}
              </button>
            ))}
          </div>
          <AddButton label=" 添加关系" onClick={() => setDialog('new')} />
        </div>
      }
    >
      {view === 'graph' ? (
        <GraphView />
      ) : total === null ? (
        <ListRegion>
          <div class="list-loading" role="status">
            正在读取关系…
          </div>
        </ListRegion>
      ) : total === 0 ? (
        <ListRegion>
          <EmptyText>还没有关系记录，先添加联系人再建立关系</EmptyText>
        </ListRegion>
      ) : (
        <WindowedList
          class="relation-list"
          items={rows}
          keyOf={rowKey}
          estimateHeight={estimateCardHeight}
          gap={CARD_GAP}
          renderItem={renderRow}
        />
      )}
      {dialog !== null && (
        <RelationDialog relation={dialog === 'new' ? undefined : dialog} onClose={() => setDialog(null)} />
      )}
    </PageFrame>
  );
}

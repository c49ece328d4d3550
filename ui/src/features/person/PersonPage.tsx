import { useCallback, useEffect, useLayoutEffect, useMemo, useState } from 'preact/hooks';
import type { ContactCadence, ContactDate } from '../../api/reminderTypes';
import type { Interaction, Relation } from '../../api/types';
import { Avatar, Chip, DeleteGlyph, Glyph, shownDate, useFocusReturn } from '../../components';
import { useAppStore } from '../../store/useAppStore';
import { ContactEditor } from '../contacts/ContactEditor';
import { splitTags } from '../contacts/tagChips';
import { measureSince } from '../contacts/timing';
import { InteractionDialog } from '../interactions/InteractionDialog';
import { RelationDialog } from '../relations/RelationDialog';
import { CadencePicker } from '../reminders/CadencePicker';
import { cadenceText } from '../reminders/reminderText';
import { PersonDates } from './PersonDates';
import { personData } from './personData';
import { contactNames, personFields, relationLines } from './personView';
import './person.css';

type Open = 'none' | 'edit' | 'relation' | 'interaction';

interface Timeline {
  total: number;
  interactions: Interaction[];
  pages: number;
}

// One person's whole story: fields, tags, relations both ways, dates that
// matter, 联系频率 and every interaction, newest first.
export function PersonPage({
  contactId,
  onBack,
  onOpen,
}: {
  contactId: string;
  onBack: () => void;
  onOpen: (id: string) => void;
}) {
  const contacts = useAppStore((s) => s.contacts);
  const deleteContact = useAppStore((s) => s.deleteContact);
  const deleteInteraction = useAppStore((s) => s.deleteInteraction);
  // "返回" gives the focus back to the card (or link) that opened this person.
  useFocusReturn();
  const [open, setOpen] = useState<Open>('none');
  // The timeline entry being edited in the dialog.
  const [editing, setEditing] = useState<Interaction | null>(null);
  const [timeline, setTimeline] = useState<Timeline>({ total: 0, interactions: [], pages: 0 });
  const [dates, setDates] = useState<ContactDate[]>([]);
  const [cadence, setCadence] = useState<ContactCadence | null>(null);
  // This person's relations only: the whole list is megabytes in a large notebook.
  const [relations, setRelations] = useState<Relation[]>([]);

  const contact = contacts.find((c) => c.id === contactId) ?? null;
  const names = useMemo(() => contactNames(contacts), [contacts]);
  const lines = useMemo(() => relationLines(contactId, relations, names), [contactId, relations, names]);

  const loadTimeline = useCallback(async () => {
    const page = await personData.timeline(contactId, 0);
    if (page) setTimeline({ total: page.total, interactions: page.interactions, pages: 1 });
  }, [contactId]);
  // The pages shown so far, read again: an entry edited or removed in place
  // leaves the reader where they were in a long timeline.
  const reloadShown = async () => {
    const shown = Math.max(1, timeline.pages);
    const pages = [];
    for (let p = 0; p < shown; p++) {
      const page = await personData.timeline(contactId, p);
      if (!page) return;
      pages.push(page);
    }
    setTimeline({ total: pages[0].total, interactions: pages.flatMap((p) => p.interactions), pages: shown });
  };
  const removeEntry = async (id: string) => {
    if (await deleteInteraction(id)) {
      await reloadShown();
      void loadCadence();
    }
  };
  const closeEntry = () => {
    setEditing(null);
    void reloadShown();
    void loadCadence();
  };
  const loadMore = async () => {
    const page = await personData.timeline(contactId, timeline.pages);
    if (page)
      setTimeline((t) => ({ total: page.total, interactions: [...t.interactions, ...page.interactions], pages: t.pages + 1 }));
  };
  const loadRelations = useCallback(
    async () => setRelations((await personData.relations(contactId)) ?? []),
    [contactId],
  );
  const loadDates = useCallback(async () => setDates((await personData.dates(contactId)) ?? []), [contactId]);
  const loadCadence = useCallback(async () => setCadence(await personData.cadence(contactId)), [contactId]);

  useEffect(() => {
    void loadTimeline();
    void loadRelations();
    void loadDates();
    void loadCadence();
  }, [loadRelations, loadTimeline, loadDates, loadCadence]);
  // The end of "person-render" (started where the person was opened): the
  // first page of the timeline on screen.
  useLayoutEffect(() => {
    if (timeline.pages > 0) measureSince('person-render');
  }, [timeline]);

  const close = () => {
    const was = open;
    setOpen('none');
    if (was === 'interaction') {
      void loadTimeline();
      void loadCadence();
    }
    if (was === 'relation') void loadRelations();
  };
  const changeCadence = async (days: number | null) => {
    await personData.setCadence(contactId, days);
    await loadCadence();
  };

  if (contact === null) {
    return (
      <div class="person-page">
        <button type="button" class="person-back" onClick={onBack}>
          <Glyph name="back" size={16} />
          返回
        </button>
        <div class="person-empty">联系人不存在</div>
      </div>
    );
  }

  return (
    <div class="person-page" data-contact-id={contact.id}>
      <div class="person-toolbar">
        <button type="button" class="person-back" onClick={onBack}>
          <Glyph name="back" size={16} />
          返回
        </button>
        <span class="person-actions">
          <button type="button" class="person-edit" onClick={() => setOpen('edit')}>
            <Glyph name="pencil" size={14} /> 编辑
          </button>
          <button type="button" class="person-add-relation" onClick={() => setOpen('relation')}>
            添加关系
          </button>
          <button type="button" class="person-record" onClick={() => setOpen('interaction')}>
            记录互动
          </button>
          <span class="person-delete">
            <DeleteGlyph
              onConfirm={() => {
                void deleteContact(contact.id);
                onBack();
              }}
            />
          </span>
        </span>
      </div>

      <div class="person-head">
        <Avatar name={contact.name} color={contact.avatar_color} size={64} fontSize={26} />
        <div>
          <h1 class="person-name">{contact.name}</h1>
          {contact.tags !== '' && (
            <div class="chip-row person-tags">
              {splitTags(contact.tags).map((tag, i) => (
                // biome-ignore lint/suspicious/noArrayIndexKey: a tag may be written twice; its place tells the chips apart.
                <Chip size="sm" key={i}>
                  {tag}
                </Chip>
              ))}
            </div>
          )}
        </div>
      </div>

      <dl class="person-fields">
        {personFields(contact).map((f) => (
          <div class="person-field" key={f.label}>
            <dt>{f.label}</dt>
            <dd>{f.value}</dd>
          </div>
        ))}
      </dl>
      {contact.notes !== '' && <div class="person-notes">{contact.notes}</div>}

      <section class="person-section">
        <h2 class="person-heading">联系频率</h2>
        <div class="person-cadence">
          {/* With no cadence of their own, the one of their tags applies: the choice says so. */}
          <CadencePicker
            days={cadence?.days ?? null}
            name="cadence"
            noneLabel={cadence?.tag_days != null ? `按标签：${cadenceText(cadence.tag_days)}` : '不提醒'}
            onChange={(d) => void changeCadence(d)}
          />
          {cadence?.due_date != null && <span class="person-hint person-due">{`下次联系：${cadence.due_date}`}</span>}
        </div>
      </section>

      <section class="person-section">
        <h2 class="person-heading">重要日期</h2>
        <PersonDates contactId={contact.id} dates={dates} onChanged={() => void loadDates()} />
      </section>

      <section class="person-section">
        <h2 class="person-heading">关系</h2>
        {lines.length === 0 ? (
          <div class="person-empty">还没有关系</div>
        ) : (
          <div class="person-relations">
            {lines.map((l) => (
              <div class={l.outgoing ? 'person-relation outgoing' : 'person-relation incoming'} key={l.id}>
                {l.outgoing ? (
                  <>
                    <span>{l.fromName}</span>
                    {` → ${l.type} → `}
                    <button type="button" class="person-link" onClick={() => onOpen(l.otherId)}>
                      {l.toName}
                    </button>
                  </>
                ) : (
                  <>
                    <button type="button" class="person-link" onClick={() => onOpen(l.otherId)}>
                      {l.fromName}
                    </button>
                    {` → ${l.type} → `}
                    <span>{l.toName}</span>
                  </>
                )}
              </div>
            ))}
          </div>
        )}
      </section>

      <section class="person-section">
        <h2 class="person-heading">{`互动记录（${timeline.total}）`}</h2>
        {timeline.total === 0 ? (
          <div class="person-empty">还没有互动记录</div>
        ) : (
          <ol class="person-timeline">
            {timeline.interactions.map((it) => (
              <li class="person-timeline-item" key={it.id}>
                <span class="person-timeline-date">{shownDate(it.date)}</span>
                <span class="person-timeline-type">{it.interaction_type}</span>
                {it.content !== '' && <span class="person-timeline-content">{it.content}</span>}
                <span class="person-timeline-actions">
                  <button type="button" class="edit-glyph" aria-label="编辑" title="编辑" onClick={() => setEditing(it)}>
                    <Glyph name="pencil" size={14} />
                  </button>
                  <DeleteGlyph onConfirm={() => removeEntry(it.id)} />
                </span>
              </li>
            ))}
          </ol>
        )}
        {timeline.interactions.length < timeline.total && (
          <button type="button" class="person-more" onClick={() => void loadMore()}>
            {`加载更多（还有 ${timeline.total - timeline.interactions.length} 条）`}
          </button>
        )}
      </section>

      {open === 'edit' && <ContactEditor contact={contact} onClose={close} />}
      {open === 'relation' && <RelationDialog fromContactId={contact.id} onClose={close} />}
      {open === 'interaction' && <InteractionDialog contactId={contact.id} onClose={close} />}
      {editing !== null && <InteractionDialog interaction={editing} onClose={closeEntry} />}
    </div>
  );
}

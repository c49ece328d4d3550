import type { ComponentType } from 'preact';
import { useCallback, useEffect, useLayoutEffect, useMemo, useRef, useState } from 'preact/hooks';
import { useAppStore } from '../../store/useAppStore';
import type { Contact } from '../../api/types';
import { AddButton, EmptyText, Glyph, ListRegion, PageFrame, SearchInput } from '../../components';
import { ContactCard } from './ContactCard';
import { ContactEditor } from './ContactEditor';
import { narrowingFilter } from './search';
import {
  forgetPinyinOrder,
  isHeader,
  jumpTarget,
  pinyinRows,
  preparePinyinOrder,
  SECTION_LETTERS,
  useContactOrder,
  type ContactRow,
} from './contactOrder';
import { highlightOf } from './highlight';
import { pinyinOf, usePinyinEpoch } from './pinyinStore';
import { usePageRequests } from '../../store/pageRequests';
import { markStart, measureSince } from './timing';
import { WindowedList } from '../../components/WindowedList';
import { ImportButton } from '../import/ImportButton';
import './contacts.css';

const CARD_GAP = 8;
// A card is 64 px tall, 86 px with one row of tag chips; rendered cards are measured.
const estimateCardHeight = (c: Contact) => (c.tags === '' ? 64 : 86);
const contactKey = (c: Contact) => c.id;
const SECTION_HEIGHT = 24;
const estimateRowHeight = (row: ContactRow) => (isHeader(row) ? SECTION_HEIGHT : estimateCardHeight(row));
const rowKey = (row: ContactRow) => (isHeader(row) ? `section:${row.section}` : row.id);
const fullPinyin = (c: Contact) => pinyinOf(c).full;
// After the list's own render and loads.
const WARM_SEARCH_AFTER_MS = 300;

interface EditorState {
  open: boolean;
  contact: Contact | null;
}

// The page of one person shown over the list, given by the app (the person
// feature's page), so the two features need not import each other.
export interface PersonView {
  contactId: string;
  onBack: () => void;
  onOpen: (id: string) => void;
}

export function ContactsPage({ Person }: { Person?: ComponentType<PersonView> }) {
  const contacts = useAppStore((s) => s.contacts);
  const contactsLoaded = useAppStore((s) => s.contactsLoaded);
  const loadContacts = useAppStore((s) => s.loadContacts);
  const deleteContact = useAppStore((s) => s.deleteContact);
  const [search, setSearch] = useState('');
  const [editor, setEditor] = useState<EditorState>({ open: false, contact: null });
  const [order, setOrder] = useContactOrder();
  const [jump, setJump] = useState<{ index: number } | undefined>(undefined);
  const pinyinEpoch = usePinyinEpoch();
  // The people shown over the list, the one on top last: a related person
  // opened from a person's page goes on top, and "返回" goes back to the one
  // before. The list underneath keeps its search and scroll.
  const [people, setPeople] = useState<readonly string[]>([]);
  const personId = people.length === 0 ? null : people[people.length - 1];
  // "person-render": opening a person until their page shows its timeline.
  const openPerson = useCallback((id: string) => {
    markStart('person-render');
    setPeople([id]);
  }, []);
  const openRelated = useCallback((id: string) => {
    markStart('person-render');
    setPeople((shown) => [...shown, id]);
  }, []);
  const back = useCallback(() => setPeople((shown) => shown.slice(0, -1)), []);
  // Each person's page starts at its top.
  const overlay = useRef<HTMLDivElement>(null);
  // biome-ignore lint/correctness/useExhaustiveDependencies: each person's page starts at its top.
  useLayoutEffect(() => {
    if (overlay.current) overlay.current.scrollTop = 0;
  }, [personId]);

  useEffect(() => {
    void loadContacts();
  }, [loadContacts]);

  // "contacts-render": a new contact list until it is on screen.
  const lastContacts = useRef<Contact[] | null>(null);
  if (lastContacts.current !== contacts) {
    lastContacts.current = contacts;
    markStart('contacts-render');
  }
  // biome-ignore lint/correctness/useExhaustiveDependencies: the render of each new list is measured.
  useLayoutEffect(() => measureSince('contacts-render'), [contacts]);
  // "contacts-search": a keystroke in the search field until the list shows its result.
  // biome-ignore lint/correctness/useExhaustiveDependencies: the render of each search is measured.
  useLayoutEffect(() => measureSince('contacts-search'), [search]);

  // "contacts-order": choosing an order until the list shows it.
  // biome-ignore lint/correctness/useExhaustiveDependencies: the render of each order is measured.
  useLayoutEffect(() => measureSince('contacts-order'), [order]);

  // A new pinyin (a batch saved, a correction) searches again.
  // biome-ignore lint/correctness/useExhaustiveDependencies: a new pinyin (a batch saved, a correction) searches again.
  const filter = useMemo(() => narrowingFilter(contacts, fullPinyin), [contacts, pinyinEpoch]);
  const shown = useMemo(() => filter(search), [filter, search]);
  const sorted = useMemo(
    () => (order === 'pinyin' ? pinyinRows(shown, fullPinyin, { list: contacts, version: pinyinEpoch }) : null),
    [order, shown, contacts, pinyinEpoch],
  );
  // The pinyin order made ahead, so choosing it only renders.
  useEffect(() => preparePinyinOrder(contacts, fullPinyin, pinyinEpoch), [contacts, pinyinEpoch]);
  useEffect(() => forgetPinyinOrder, []);
  useEffect(() => {
    const timer = setTimeout(filter.prepare, WARM_SEARCH_AFTER_MS);
    return () => clearTimeout(timer);
  }, [filter]);

  const onSearch = (text: string) => {
    markStart('contacts-search');
    setSearch(text);
  };
  const openEditor = useCallback((contact: Contact | null) => setEditor({ open: true, contact }), []);
  const closeEditor = useCallback(() => setEditor({ open: false, contact: null }), []);
  const onDelete = useCallback((id: string) => void deleteContact(id), [deleteContact]);
  // biome-ignore lint/correctness/useExhaustiveDependencies: a new pinyin redraws the highlights.
  const renderCard = useCallback(
    (c: Contact) => (
      <ContactCard
        contact={c}
        onEdit={openEditor}
        onDelete={onDelete}
        onOpen={openPerson}
        highlight={highlightOf(c, search)}
      />
    ),
    [openEditor, onDelete, openPerson, search, pinyinEpoch],
  );
  const renderRow = useCallback(
    (row: ContactRow) =>
      isHeader(row) ? <div class="contact-section">{row.section}</div> : renderCard(row),
    [renderCard],
  );
  const chooseOrder = (next: 'default' | 'pinyin') => {
    if (next === order) return;
    markStart('contacts-order');
    setOrder(next);
  };
  const jumpTo = (letter: string) => {
    const index = sorted ? jumpTarget(sorted.starts, letter) : null;
    if (index !== null) setJump({ index });
  };
  usePageRequests((request) => {
    if (request.kind === 'new') openEditor(null);
    else if (request.kind === 'focus-search') document.querySelector<HTMLElement>('.contact-search input')?.focus();
    else openPerson(request.id);
  });

  return (
    <div class="contacts-with-person">
    <PageFrame
      title="联系人"
      action={
        <>
          <ImportButton />
          <AddButton label=" 新增联系人" onClick={() => openEditor(null)} />
        </>
      }
    >
      <div class="contact-search">
        <span class="contact-search-glyph">
          <Glyph name="magnifier" size={16} />
        </span>
        <SearchInput placeholder="搜索姓名、公司、标签..." onSearch={onSearch} />
      </div>
      {/* biome-ignore lint/a11y/useSemanticElements: a fieldset would bring its own border and legend into the line. */}
      <div class="contact-order" role="group" aria-label="排序">
        <span>排序：</span>
        <button
          type="button"
          class={order === 'default' ? 'order-choice active' : 'order-choice'}
          aria-pressed={order === 'default'}
          onClick={() => chooseOrder('default')}
        >
          默认
        </button>
        <span class="order-separator">/</span>
        <button
          type="button"
          class={order === 'pinyin' ? 'order-choice active' : 'order-choice'}
          aria-pressed={order === 'pinyin'}
          onClick={() => chooseOrder('pinyin')}
        >
          拼音
        </button>
      </div>
      {!contactsLoaded && contacts.length === 0 ? (
        <ListRegion>
          <div class="list-loading" role="status">
            正在读取联系人…
          </div>
        </ListRegion>
      ) : shown.length === 0 ? (
        <ListRegion>
          <EmptyText>{contacts.length === 0 ? '还没有联系人，点击「新增联系人」开始添加' : '没有匹配的联系人'}</EmptyText>
        </ListRegion>
      ) : sorted ? (
        <div class="contact-indexed">
          <WindowedList
            items={sorted.rows}
            keyOf={rowKey}
            estimateHeight={estimateRowHeight}
            gap={CARD_GAP}
            renderItem={renderRow}
            resetKey={search}
            jump={jump}
          />
          <nav class="letter-index" aria-label="字母索引">
            {SECTION_LETTERS.map((letter) => (
              <button
                type="button"
                key={letter}
                class={sorted.starts.has(letter) ? 'letter' : 'letter empty'}
                data-letter={letter}
                onClick={() => jumpTo(letter)}
              >
                {letter}
              </button>
            ))}
          </nav>
        </div>
      ) : (
        <WindowedList
          items={shown}
          keyOf={contactKey}
          estimateHeight={estimateCardHeight}
          gap={CARD_GAP}
          renderItem={renderCard}
          resetKey={search}
        />
      )}
      {editor.open && <ContactEditor contact={editor.contact} onClose={closeEditor} />}
    </PageFrame>
    {personId !== null && Person && (
      <div class="person-overlay" ref={overlay}>
        <Person key={personId} contactId={personId} onBack={back} onOpen={openRelated} />
      </div>
    )}
  </div>
  );
}

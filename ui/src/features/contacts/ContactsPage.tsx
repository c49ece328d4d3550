import { useCallback, useEffect, useLayoutEffect, useMemo, useRef, useState } from 'preact/hooks';
import { useAppStore } from '../../store/appStore';
import type { Contact } from '../../api/types';
import { AddButton, EmptyText, Glyph, ListRegion, PageFrame, SearchInput } from '../../components';
import { ContactCard } from './ContactCard';
import { ContactEditor } from './ContactEditor';
import { narrowingFilter } from './search';
import { markStart, measureSince } from './timing';
import { WindowedList } from '../../components/WindowedList';
import { PersonPage } from '../person/PersonPage';
import { ImportButton } from '../import/ImportButton';
import './contacts.css';

const CARD_GAP = 8;
// A card is 64 px tall, 86 px with one row of tag chips; rendered cards are measured.
const estimateCardHeight = (c: Contact) => (c.tags === '' ? 64 : 86);
const contactKey = (c: Contact) => c.id;

interface EditorState {
  open: boolean;
  contact: Contact | null;
}

export function ContactsPage() {
  const contacts = useAppStore((s) => s.contacts);
  const loadContacts = useAppStore((s) => s.loadContacts);
  const deleteContact = useAppStore((s) => s.deleteContact);
  const [search, setSearch] = useState('');
  const [editor, setEditor] = useState<EditorState>({ open: false, contact: null });
  // The person shown over the list; the list underneath keeps its search and scroll.
  const [personId, setPersonId] = useState<string | null>(null);

  useEffect(() => {
    void loadContacts();
  }, [loadContacts]);

  // "contacts-render": a new contact list until it is on screen.
  const lastContacts = useRef<Contact[] | null>(null);
  if (lastContacts.current !== contacts) {
    lastContacts.current = contacts;
    markStart('contacts-render');
  }
  useLayoutEffect(() => measureSince('contacts-render'), [contacts]);
  // "contacts-search": a keystroke in the search field until the list shows its result.
  useLayoutEffect(() => measureSince('contacts-search'), [search]);

  const filter = useMemo(() => narrowingFilter(contacts), [contacts]);
  const shown = useMemo(() => filter(search), [filter, search]);

  const onSearch = (text: string) => {
    markStart('contacts-search');
    setSearch(text);
  };
  const openEditor = useCallback((contact: Contact | null) => setEditor({ open: true, contact }), []);
  const closeEditor = useCallback(() => setEditor({ open: false, contact: null }), []);
  const onDelete = useCallback((id: string) => void deleteContact(id), [deleteContact]);
  const renderCard = useCallback(
    (c: Contact) => <ContactCard contact={c} onEdit={openEditor} onDelete={onDelete} onOpen={setPersonId} />,
    [openEditor, onDelete],
  );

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
        {shown.length === 0 ? (
          <ListRegion>
            <EmptyText>{contacts.length === 0 ? '还没有联系人，点击「新增联系人」开始添加' : '没有匹配的联系人'}</EmptyText>
          </ListRegion>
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
      {personId !== null && (
        <div class="person-overlay">
          <PersonPage key={personId} contactId={personId} onBack={() => setPersonId(null)} onOpen={setPersonId} />
        </div>
      )}
    </div>
  );
}

import { memo } from 'preact/compat';
import type { Contact } from '../../api/types';
import { Avatar, Chip, DeleteGlyph, Glyph, ListCard } from '../../components';
import { contactDeleteDetails } from '../../store/appStore';
import { companyLine } from './contactForm';
import { splitTags } from './tagChips';

interface ContactCardProps {
  contact: Contact;
  onEdit: (contact: Contact) => void;
  onDelete: (id: string) => void;
  // The part of the name the search matched, [start, end).
  highlight?: [number, number] | null;
  // A click anywhere but on the buttons opens the person's page.
  onOpen?: (id: string) => void;
}

function NameText({ name, highlight }: { name: string; highlight?: [number, number] | null }) {
  if (!highlight) return <>{name}</>;
  const [start, end] = highlight;
  return (
    <>
      {name.slice(0, start)}
      <mark>{name.slice(start, end)}</mark>
      {name.slice(end)}
    </>
  );
}

const sameRange = (a?: [number, number] | null, b?: [number, number] | null) =>
  a === b || (!!a && !!b && a[0] === b[0] && a[1] === b[1]) || (!a && !b);

// Every field, not only the shown ones: the pencil hands the whole record to the editor.
function sameContact(a: Contact, b: Contact): boolean {
  if (a === b) return true;
  const keys = Object.keys(a) as (keyof Contact)[];
  if (keys.length !== Object.keys(b).length) return false;
  return keys.every((key) => a[key] === b[key]);
}

// Memoised by content: scrolling re-renders the list, and each reload of the
// list brings new objects for the same records; unchanged cards stay as they are.
export const ContactCard = memo(
  function ContactCard({ contact, onEdit, onDelete, onOpen, highlight }: ContactCardProps) {
    return (
      <ListCard onClick={onOpen && (() => onOpen(contact.id))}>
        <Avatar name={contact.name} color={contact.avatar_color} size={40} fontSize={16} />
        <div class="contact-text">
          <div class="contact-name" title={contact.name}>
            <NameText name={contact.name} highlight={highlight} />
          </div>
          <div class="contact-line" title={companyLine(contact)}>
            {companyLine(contact)}
          </div>
          {contact.tags !== '' && (
            <div class="chip-row contact-chips">
              {splitTags(contact.tags).map((tag, i) => (
                // biome-ignore lint/suspicious/noArrayIndexKey: a tag may be written twice; its place tells the chips apart.
                <Chip size="sm" key={i} title={tag}>
                  {tag}
                </Chip>
              ))}
            </div>
          )}
        </div>
        {/* biome-ignore lint/a11y/noStaticElementInteractions: keeps the buttons' clicks from opening the card; no control of its own. */}
        {/* biome-ignore lint/a11y/useKeyWithClickEvents: keeps the buttons' clicks from opening the card; no control of its own. */}
        <div class="contact-actions" onClick={(e) => e.stopPropagation()}>
          <button type="button" class="contact-edit" aria-label="编辑" title="编辑" onClick={() => onEdit(contact)}>
            <Glyph name="pencil" size={16} />
          </button>
          <DeleteGlyph onConfirm={() => onDelete(contact.id)} details={() => contactDeleteDetails(contact)} />
        </div>
      </ListCard>
    );
  },
  (prev, next) =>
    prev.onEdit === next.onEdit &&
    prev.onDelete === next.onDelete &&
    sameRange(prev.highlight, next.highlight) &&
    prev.onOpen === next.onOpen &&
    sameContact(prev.contact, next.contact),
);

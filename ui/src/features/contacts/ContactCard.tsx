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
  // A click anywhere but on the buttons opens the person's page.
  onOpen?: (id: string) => void;
}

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
  function ContactCard({ contact, onEdit, onDelete, onOpen }: ContactCardProps) {
    return (
      <ListCard onClick={onOpen && (() => onOpen(contact.id))}>
        <Avatar name={contact.name} color={contact.avatar_color} size={40} fontSize={16} />
        <div class="contact-text">
          <div class="contact-name" title={contact.name}>
            {contact.name}
          </div>
          <div class="contact-line" title={companyLine(contact)}>
            {companyLine(contact)}
          </div>
          {contact.tags !== '' && (
            <div class="chip-row contact-chips">
              {splitTags(contact.tags).map((tag, i) => (
                <Chip size="sm" key={i} title={tag}>
                  {tag}
                </Chip>
              ))}
            </div>
          )}
        </div>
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
    prev.onOpen === next.onOpen &&
    sameContact(prev.contact, next.contact),
);

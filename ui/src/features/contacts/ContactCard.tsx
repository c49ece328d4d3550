import { memo } from 'preact/compat';
import type { Contact } from '../../api/types';
import { Avatar, Chip, DeleteGlyph, Glyph, ListCard } from '../../components';
import { companyLine } from './contactForm';
import { splitTags } from './tagChips';

interface ContactCardProps {
  contact: Contact;
  onEdit: (contact: Contact) => void;
  onDelete: (id: string) => void;
}

// Memoised: scrolling and searching re-render the list, not unchanged cards.
export const ContactCard = memo(function ContactCard({ contact, onEdit, onDelete }: ContactCardProps) {
  return (
    <ListCard>
      <Avatar name={contact.name} color={contact.avatar_color} size={40} fontSize={16} />
      <div class="contact-text">
        <div class="contact-name">{contact.name}</div>
        <div class="contact-line">{companyLine(contact)}</div>
        {contact.tags !== '' && (
          <div class="chip-row contact-chips">
            {splitTags(contact.tags).map((tag, i) => (
              <Chip size="sm" key={i}>
                {tag}
              </Chip>
            ))}
          </div>
        )}
      </div>
      <div class="contact-actions">
        <span class="contact-edit" onClick={() => onEdit(contact)}>
          <Glyph name="pencil" size={16} />
        </span>
        <DeleteGlyph onConfirm={() => onDelete(contact.id)} />
      </div>
    </ListCard>
  );
});

import { useMemo, useState } from 'preact/hooks';
import type { Contact } from '../../../api/types';
import { Avatar } from '../../../components';
import { filterContacts } from '../../contacts/search';

const SHOWN = 8;

// A search field with the contacts page's matching; choosing a match centres on it.
export function ContactPicker({ contacts, onPick }: { contacts: readonly Contact[]; onPick: (c: Contact) => void }) {
  const [text, setText] = useState('');
  const [open, setOpen] = useState(false);
  const matches = useMemo(() => (text === '' ? [] : filterContacts(contacts, text).slice(0, SHOWN)), [contacts, text]);
  return (
    <div class="graph-picker">
      <input
        class="field"
        type="text"
        placeholder="搜索联系人，以其为中心"
        aria-label="中心联系人"
        value={text}
        onInput={(e) => {
          setText(e.currentTarget.value);
          setOpen(true);
        }}
        onFocus={() => setOpen(true)}
        onKeyDown={(e) => {
          if (e.key === 'Enter' && matches.length > 0) {
            onPick(matches[0]);
            setOpen(false);
          } else if (e.key === 'Escape') {
            setOpen(false);
          }
        }}
      />
      {open && matches.length > 0 && (
        <ul class="graph-picker-list" role="listbox">
          {matches.map((c) => (
            <li key={c.id} role="option" aria-selected="false">
              <button
                type="button"
                class="graph-picker-item"
                onClick={() => {
                  onPick(c);
                  setText(c.name);
                  setOpen(false);
                }}
              >
                <Avatar name={c.name} color={c.avatar_color} size={24} fontSize={11} />
                <span>{c.name}</span>
                {c.company !== '' && <span class="graph-picker-company">{c.company}</span>}
              </button>
            </li>
          ))}
        </ul>
      )}
    </div>
  );
}

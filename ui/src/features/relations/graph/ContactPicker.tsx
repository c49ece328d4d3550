import { useState } from 'preact/hooks';
import type { Contact } from '../../../api/types';
import { ContactChooser } from '../../contacts/ContactChooser';

// The contact chooser every page shares; choosing a match centres on it.
export function ContactPicker({ contacts, onPick }: { contacts: readonly Contact[]; onPick: (c: Contact) => void }) {
  const [chosen, setChosen] = useState('');
  return (
    <ContactChooser
      class="graph-picker"
      name="graph_centre"
      ariaLabel="中心联系人"
      placeholder="搜索联系人，以其为中心"
      contacts={contacts}
      value={chosen}
      onChange={(id) => {
        setChosen(id);
        const c = contacts.find((x) => x.id === id);
        if (c) onPick(c);
      }}
    />
  );
}

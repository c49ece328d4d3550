import type { JSX } from 'preact';
import { useEffect, useMemo, useRef, useState } from 'preact/hooks';
import type { SearchResults } from '../../api/types';
import { UNKNOWN_NAME, keepTabInside, useFocusReturn } from '../../components';
import { appStore, errorText } from '../../store/appStore';
import { searchAll, warmSearch } from '../../store/reads';
import { useAppStore } from '../../store/useAppStore';
import { openPerson } from './openPerson';
import './quickSwitcher.css';

interface QuickSwitcherProps {
  onClose: () => void;
}

// Contents are searched from this many characters on (the core's
// kContentSearchMinChars); one character finds people only.
const CONTENT_MIN_CHARS = 2;

// The core refuses a longer query (in characters; the box counts UTF-16
// units, never more characters than that).
const MAX_QUERY_LENGTH = 200;

const EMPTY: SearchResults = { contacts: [], interactions: [] };

interface Hit {
  key: string;
  contactId: string;
  title: string;
  detail: string;
}

function hitsOf(results: SearchResults, names: Map<string, string>): { contacts: Hit[]; interactions: Hit[] } {
  return {
    contacts: results.contacts.map((c) => ({ key: `c:${c.id}`, contactId: c.id, title: c.name, detail: '' })),
    interactions: results.interactions.map((i) => ({
      key: `i:${i.id}`,
      contactId: i.contact_id,
      title: i.content,
      detail: `${names.get(i.contact_id) ?? UNKNOWN_NAME} · ${i.interaction_type} · ${i.date.slice(0, 10)}`,
    })),
  };
}

// Ctrl+K: one box over the window that finds people as the contacts page
// does (name, company, position, tag, pinyin, phone, e-mail), and
// interactions by the words of their contents.
export function QuickSwitcher({ onClose }: QuickSwitcherProps) {
  const contacts = useAppStore((s) => s.contacts);
  const [query, setQuery] = useState('');
  const [results, setResults] = useState<SearchResults>(EMPTY);
  const [selected, setSelected] = useState(0);
  const input = useRef<HTMLInputElement>(null);
  const panel = useRef<HTMLDivElement>(null);
  const asked = useRef(0);
  useFocusReturn();

  useEffect(() => {
    input.current?.focus();
    if (appStore.getState().contacts.length === 0) void appStore.getState().loadContacts();
    warmSearch();
  }, []);

  useEffect(() => {
    const serial = ++asked.current;
    if (query === '') {
      setResults(EMPTY);
      return;
    }
    searchAll(query)
      .then((found) => {
        // Only the answer to the latest text counts.
        if (serial !== asked.current) return;
        setResults(found);
        setSelected(0);
      })
      .catch((e: unknown) => appStore.setState({ error: errorText(e) }));
  }, [query]);

  const names = useMemo(() => new Map(contacts.map((c) => [c.id, c.name])), [contacts]);
  const groups = useMemo(() => hitsOf(results, names), [results, names]);
  const flat = useMemo(() => [...groups.contacts, ...groups.interactions], [groups]);
  const short = [...query.trim()].length < CONTENT_MIN_CHARS;

  const open = (hit: Hit | undefined) => {
    if (!hit) return;
    onClose();
    openPerson(hit.contactId);
  };

  const onKeyDown = (e: JSX.TargetedKeyboardEvent<HTMLInputElement>) => {
    if (e.key === 'Escape') {
      e.preventDefault();
      e.stopPropagation();
      onClose();
    } else if (e.key === 'ArrowDown') {
      e.preventDefault();
      setSelected((s) => (flat.length === 0 ? 0 : (s + 1) % flat.length));
    } else if (e.key === 'ArrowUp') {
      e.preventDefault();
      setSelected((s) => (flat.length === 0 ? 0 : (s - 1 + flat.length) % flat.length));
    } else if (e.key === 'Enter') {
      e.preventDefault();
      open(flat[selected]);
    }
  };

  const row = (hit: Hit, index: number) => (
    // biome-ignore lint/a11y/useFocusableInteractive: an option of the listbox: the search field keeps the focus and its arrow keys choose.
    // biome-ignore lint/a11y/useKeyWithClickEvents: an option of the listbox: the search field keeps the focus and its arrow keys choose.
    <div
      key={hit.key}
      class={index === selected ? 'switcher-hit selected' : 'switcher-hit'}
      role="option"
      aria-selected={index === selected}
      onMouseEnter={() => setSelected(index)}
      onClick={() => open(hit)}
    >
      <div class="switcher-hit-title">{hit.title}</div>
      {hit.detail !== '' && <div class="switcher-hit-detail">{hit.detail}</div>}
    </div>
  );

  return (
    // biome-ignore lint/a11y/noStaticElementInteractions: a click beside the panel closes it; the keyboard has Escape.
    // biome-ignore lint/a11y/useKeyWithClickEvents: a click beside the panel closes it; the keyboard has Escape.
    <div class="switcher-backdrop" onClick={onClose}>
      <div
        ref={panel}
        class="switcher-panel"
        role="dialog"
        aria-label="快速查找"
        onClick={(e) => e.stopPropagation()}
        // The overlay keeps the keyboard: Tab never leaves it for the page beneath.
        onKeyDown={(e) => keepTabInside(e, panel.current)}
      >
        <input
          ref={input}
          class="field switcher-input"
          type="text"
          maxLength={MAX_QUERY_LENGTH}
          placeholder="查找联系人或互动：姓名、拼音、公司、标签、内容"
          value={query}
          onInput={(e) => setQuery(e.currentTarget.value)}
          onKeyDown={onKeyDown}
        />
        {query.trim() !== '' && short && <div class="switcher-note">一个字时只搜索姓名、公司和标签</div>}
        <div class="switcher-results" role="listbox">
          {groups.contacts.length > 0 && <div class="switcher-group">联系人</div>}
          {groups.contacts.map((hit, i) => row(hit, i))}
          {groups.interactions.length > 0 && <div class="switcher-group">互动</div>}
          {groups.interactions.map((hit, i) => row(hit, groups.contacts.length + i))}
          {query !== '' && flat.length === 0 && <div class="switcher-empty">没有找到</div>}
        </div>
      </div>
    </div>
  );
}

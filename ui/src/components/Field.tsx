import type { ComponentChildren, JSX } from 'preact';
import { useState } from 'preact/hooks';
import type { Contact } from '../api/types';

interface FieldProps {
  label?: string;
  children: ComponentChildren;
  style?: JSX.CSSProperties;
}

// A labelled form control: the label on its own line 4 px above the control.
export function Field({ label, children, style }: FieldProps) {
  return (
    // biome-ignore lint/a11y/noLabelWithoutControl: the control is the child the caller passes.
    <label style={{ display: 'block', ...style }}>
      {label !== undefined && <span class="field-label">{label}</span>}
      {children}
    </label>
  );
}

// The dialogs' controls, all with the one field look.
function withFieldClass(className: unknown): string {
  return typeof className === 'string' && className ? `field ${className}` : 'field';
}

export function Input(props: JSX.InputHTMLAttributes<HTMLInputElement>) {
  return <input {...props} class={withFieldClass(props.class)} />;
}

export function Select(props: JSX.SelectHTMLAttributes<HTMLSelectElement>) {
  return <select {...props} class={withFieldClass(props.class)} />;
}

export function TextArea(props: JSX.TextareaHTMLAttributes<HTMLTextAreaElement>) {
  return <textarea {...props} class={withFieldClass(props.class)} />;
}

// Two equal columns 12 px apart, as in the editors' phone/e-mail rows.
export function FieldRow({ children }: { children: ComponentChildren }) {
  return (
    <div style={{ display: 'grid', gridTemplateColumns: 'minmax(0, 1fr) minmax(0, 1fr)', gap: '12px' }}>{children}</div>
  );
}

type Editable = HTMLInputElement | HTMLSelectElement | HTMLTextAreaElement;

// A dialog's form of text fields: `bind(key)` gives a control its value and
// keeps the form in step with what is typed.
export function useForm<F extends object>(initial: () => F) {
  const [form, setForm] = useState(initial);
  const bind = (key: keyof F & string) => ({
    name: key,
    value: form[key] as unknown as string,
    onInput: (e: JSX.TargetedEvent<Editable>) => {
      const value = e.currentTarget.value;
      setForm((f) => ({ ...f, [key]: value }));
    },
  });
  return { form, setForm, bind };
}

type Named = Pick<Contact, 'id' | 'name' | 'company' | 'phone'>;

// The ids of each name in a list, built once per list: a chooser of 10,000
// names asks for every label, and a scan per label made that quadratic.
const idsByNameOf = new WeakMap<readonly Named[], Map<string, string[]>>();
function idsByName(all: readonly Named[]): Map<string, string[]> {
  let index = idsByNameOf.get(all);
  if (!index) {
    index = new Map();
    for (const c of all) {
      const ids = index.get(c.name);
      if (ids) ids.push(c.id);
      else index.set(c.name, [c.id]);
    }
    idsByNameOf.set(all, index);
  }
  return index;
}

// What tells a contact apart from another of the same name: the company,
// else the phone; empty when the name is unique or nothing differs.
export function distinguishing(contact: Named, all: readonly Named[]): string {
  const twins = idsByName(all).get(contact.name)?.some((id) => id !== contact.id) ?? false;
  if (!twins) return '';
  return contact.company !== '' ? contact.company : contact.phone;
}

// The one-line label of a contact in a chooser.
export function contactChoiceLabel(contact: Named, all: readonly Named[]): string {
  const extra = distinguishing(contact, all);
  return extra === '' ? contact.name : `${contact.name}（${extra}）`;
}

// A name as lists show it, with the grey distinguishing text after it.
export function ContactName({ contact, all, class: className }: { contact: Named; all: readonly Named[]; class?: string }) {
  const extra = distinguishing(contact, all);
  return (
    <span class={className} title={contact.name}>
      {contact.name}
      {extra !== '' && <span class="name-extra">{` ${extra}`}</span>}
    </span>
  );
}

interface SearchInputProps {
  placeholder?: string;
  name?: string;
  onSearch: (text: string) => void;
}

// A search field that filters on what is typed, but not in the middle of an
// input-method composition: the half-typed pinyin would narrow the list to
// nothing. The composed text arrives with compositionend.
export function SearchInput({ placeholder, name, onSearch }: SearchInputProps) {
  return (
    <input
      class="field"
      type="text"
      name={name}
      placeholder={placeholder}
      aria-label={placeholder}
      onInput={(e) => {
        if (!(e as unknown as InputEvent).isComposing) onSearch(e.currentTarget.value);
      }}
      onCompositionEnd={(e) => onSearch(e.currentTarget.value)}
    />
  );
}

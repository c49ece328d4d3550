import type { ComponentChildren, JSX } from 'preact';

interface FieldProps {
  label?: string;
  children: ComponentChildren;
  style?: JSX.CSSProperties;
}

// A labelled form control: the label on its own line 4 px above the control.
export function Field({ label, children, style }: FieldProps) {
  return (
    <label style={{ display: 'block', ...style }}>
      {label !== undefined && <span class="field-label">{label}</span>}
      {children}
    </label>
  );
}

function withFieldClass(className: unknown): string {
  return typeof className === 'string' && className ? `field ${className}` : 'field';
}

export function Input(props: JSX.HTMLAttributes<HTMLInputElement>) {
  return <input {...props} class={withFieldClass(props.class)} />;
}

export function Select(props: JSX.HTMLAttributes<HTMLSelectElement>) {
  return <select {...props} class={withFieldClass(props.class)} />;
}

export function TextArea(props: JSX.HTMLAttributes<HTMLTextAreaElement>) {
  return <textarea {...props} class={withFieldClass(props.class)} />;
}

// Two equal columns 12 px apart, as in the editors' phone/e-mail rows.
export function FieldRow({ children }: { children: ComponentChildren }) {
  return (
    <div style={{ display: 'grid', gridTemplateColumns: '1fr 1fr', gap: '12px' }}>{children}</div>
  );
}

import type { ComponentChildren } from 'preact';

interface PageHeaderProps {
  title: string;
  action?: ComponentChildren;
  // Most pages leave 16 px under the header; the dashboard and settings 20.
  gap?: number;
}

export function PageHeader({ title, action, gap }: PageHeaderProps) {
  return (
    <div class="page-header" style={gap === undefined ? undefined : { marginBottom: `${gap}px` }}>
      <h1 class="page-title">{title}</h1>
      {action}
    </div>
  );
}

interface PageFrameProps {
  title?: string;
  action?: ComponentChildren;
  headerGap?: number;
  // true: the whole page scrolls; otherwise a column whose ListRegion scrolls.
  scrolls?: boolean;
  children?: ComponentChildren;
}

export function PageFrame({ title, action, headerGap, scrolls, children }: PageFrameProps) {
  return (
    <div class={scrolls ? 'page-frame scrolls' : 'page-frame'}>
      {title !== undefined && <PageHeader title={title} action={action} gap={headerGap} />}
      {children}
    </div>
  );
}

// The part of a list page that takes the remaining height and scrolls;
// cards inside stand 8 px apart.
export function ListRegion({ children }: { children?: ComponentChildren }) {
  return <div class="list-region">{children}</div>;
}

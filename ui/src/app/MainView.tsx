import type { FunctionComponent } from 'preact';
import { ContactsPage } from '../features/contacts/ContactsPage';
import { DashboardPage } from '../features/dashboard/DashboardPage';
import { InteractionsPage } from '../features/interactions/InteractionsPage';
import { RelationsPage } from '../features/relations/RelationsPage';
import { SettingsPage } from '../features/settings/SettingsPage';
import { useAppStore, type PageKey } from './appStore';
import { ErrorBanner } from './ErrorBanner';
import { Sidebar } from './Sidebar';

const PAGES: Record<PageKey, FunctionComponent> = {
  dashboard: DashboardPage,
  contacts: ContactsPage,
  relations: RelationsPage,
  interactions: InteractionsPage,
  settings: SettingsPage,
};

export function pageComponent(page: string): FunctionComponent {
  return Object.hasOwn(PAGES, page) ? PAGES[page as PageKey] : DashboardPage;
}

export function MainView() {
  const page = useAppStore((s) => s.page);
  const Page = pageComponent(page);
  return (
    <div class="main-view">
      <Sidebar />
      <main class="page-area">
        {/* Keyed by page: switching drops the old page with all its local state. */}
        <Page key={page} />
      </main>
      <ErrorBanner />
    </div>
  );
}

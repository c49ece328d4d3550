import type { FunctionComponent } from 'preact';
import { ContactsPage } from '../features/contacts/ContactsPage';
import { PersonPage } from '../features/person/PersonPage';
import { useWarmCardFonts } from '../features/contacts/warmCardFonts';
import { usePinyinSync } from '../features/contacts/pinyinStore';
import { QuickSwitcher } from '../features/search/QuickSwitcher';
import { ShortcutsDialog } from '../features/shortcuts/ShortcutsDialog';
import { useShortcuts } from './shortcuts';
import { useCallback, useState } from 'preact/hooks';
import { DashboardPage } from '../features/dashboard/DashboardPage';
import { InteractionsPage } from '../features/interactions/InteractionsPage';
import { RelationsPage } from '../features/relations/RelationsPage';
import { AutoLock } from '../features/settings/AutoLock';
import { SettingsPage } from '../features/settings/SettingsPage';
import type { PageKey } from '../store/appStore';
import { useAppStore } from '../store/useAppStore';
import { ErrorBanner } from './ErrorBanner';
import { Sidebar } from './Sidebar';

// The contacts page with a person's page over it: the two features meet here.
const ContactsWithPeople = () => <ContactsPage Person={PersonPage} />;

const PAGES: Record<PageKey, FunctionComponent> = {
  dashboard: DashboardPage,
  contacts: ContactsWithPeople,
  relations: RelationsPage,
  interactions: InteractionsPage,
  settings: SettingsPage,
};

// Any key outside the five shows the dashboard.
export function pageKeyShown(page: string): PageKey {
  return Object.hasOwn(PAGES, page) ? (page as PageKey) : 'dashboard';
}

export function MainView() {
  const page = useAppStore((s) => s.page);
  const shown = pageKeyShown(page);
  const Page = PAGES[shown];
  // Once per unlock, while the user looks at the first page.
  useWarmCardFonts();
  usePinyinSync();
  const [overlay, setOverlay] = useState<'quick-find' | 'shortcuts' | null>(null);
  const close = useCallback(() => setOverlay(null), []);
  useShortcuts({ quickFind: () => setOverlay('quick-find'), shortcuts: () => setOverlay('shortcuts') });
  return (
    <div class="main-view">
      <Sidebar />
      <div class="main-column">
        <ErrorBanner />
        <main class="page-area" data-page={shown}>
          {/* Keyed by page: switching drops the old page with all its local state. */}
          <Page key={page} />
        </main>
      </div>
      <AutoLock />
      {overlay === 'quick-find' && <QuickSwitcher onClose={close} />}
      {overlay === 'shortcuts' && <ShortcutsDialog onClose={close} />}
    </div>
  );
}

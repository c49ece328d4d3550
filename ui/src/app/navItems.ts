import type { GlyphName } from '../components/icons';
import type { PageKey } from '../store/appStore';
import pages from './pages.json';

export interface NavItem {
  id: PageKey;
  label: string;
  icon: GlyphName;
}

// The pages in their order, listed once in pages.json: the sidebar, the
// Ctrl+1… shortcuts and the host's 显示 menu (which reads the packed copy)
// all come from it, so a new page is a change of the document alone.
export const NAV_ITEMS = pages as readonly NavItem[];

import type { GlyphName } from '../components/icons';
import type { PageKey } from '../store/appStore';

export interface NavItem {
  id: PageKey;
  label: string;
  icon: GlyphName;
}

export const NAV_ITEMS: readonly NavItem[] = [
  { id: 'dashboard', label: '仪表盘', icon: 'dashboard' },
  { id: 'contacts', label: '联系人', icon: 'people' },
  { id: 'relations', label: '关系网', icon: 'branch' },
  { id: 'interactions', label: '互动记录', icon: 'speechBubble' },
  { id: 'settings', label: '设置', icon: 'gear' },
];

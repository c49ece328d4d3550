import { Glyph } from '../components/icons';
import { appStore, errorText, useAppStore } from '../store/appStore';
import { NAV_ITEMS } from './navItems';

// Rows are plain elements, not buttons: they answer clicks and take no focus.
export function Sidebar() {
  const page = useAppStore((s) => s.page);
  const setPage = useAppStore((s) => s.setPage);
  const lock = useAppStore((s) => s.lock);

  const onLock = () => {
    // The core's lock cannot fail; a broken transport still deserves a word.
    lock().catch((e: unknown) => appStore.setState({ error: errorText(e) }));
  };

  return (
    <nav class="sidebar">
      <div class="sidebar-title">Kinloom</div>
      <div class="sidebar-nav">
        {NAV_ITEMS.map((item) => (
          <div
            key={item.id}
            class={item.id === page ? 'nav-row active' : 'nav-row'}
            onClick={() => setPage(item.id)}
          >
            <Glyph name={item.icon} size={18} />
            <span>{item.label}</span>
          </div>
        ))}
      </div>
      <div class="sidebar-footer">
        <div class="lock-row" onClick={onLock}>
          <Glyph name="padlock" size={16} />
          <span> 锁定</span>
        </div>
      </div>
    </nav>
  );
}

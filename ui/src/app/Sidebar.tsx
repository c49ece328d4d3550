import { Glyph } from '../components/icons';
import { appStore, errorText } from '../store/appStore';
import { useAppStore } from '../store/useAppStore';
import { NAV_ITEMS } from './navItems';

// Rows are buttons: reachable by Tab, answering clicks, Enter and Space.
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
          <button
            type="button"
            key={item.id}
            class={item.id === page ? 'nav-row active' : 'nav-row'}
            aria-current={item.id === page ? 'page' : undefined}
            onClick={() => setPage(item.id)}
          >
            <Glyph name={item.icon} size={18} />
            <span>{item.label}</span>
          </button>
        ))}
      </div>
      <div class="sidebar-footer">
        <button type="button" class="lock-row" onClick={onLock}>
          <Glyph name="padlock" size={16} />
          <span> 锁定</span>
        </button>
      </div>
    </nav>
  );
}

import { Glyph } from '../components/icons';
import { appStore, errorText } from '../store/appStore';
import { useAppStore } from '../store/useAppStore';
import { NAV_ITEMS } from './navItems';

// Enter or Space on a focused row acts as a click does.
function onActivateKey(action: () => void) {
  return (e: KeyboardEvent) => {
    if (e.key === 'Enter' || e.key === ' ') {
      e.preventDefault();
      action();
    }
  };
}

// Rows are plain elements reachable by Tab, answering clicks and the keyboard.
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
            role="button"
            tabIndex={0}
            aria-current={item.id === page ? 'page' : undefined}
            onClick={() => setPage(item.id)}
            onKeyDown={onActivateKey(() => setPage(item.id))}
          >
            <Glyph name={item.icon} size={18} />
            <span>{item.label}</span>
          </div>
        ))}
      </div>
      <div class="sidebar-footer">
        <div class="lock-row" role="button" tabIndex={0} onClick={onLock} onKeyDown={onActivateKey(onLock)}>
          <Glyph name="padlock" size={16} />
          <span> 锁定</span>
        </div>
      </div>
    </nav>
  );
}

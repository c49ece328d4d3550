import type { FunctionComponent } from 'preact';
import { useEffect, useLayoutEffect, useRef } from 'preact/hooks';
import { useChunk } from '../components/chunk';
import { AuthScreen } from '../features/auth/AuthScreen';
import { useAppStore, type View } from '../store/appStore';
import { BusyIndicator } from './BusyIndicator';
import { MAIN_VIEW } from './mainViewLoader';

type AuthMode = Exclude<View, 'main'>;

// The main view's component once its chunk is here. Typing on the setup or
// lock screen asks for it, so it has usually arrived by the time the password
// is accepted; `needed` asks at once. The typing only starts the load: a
// render of the app between an input's listeners would put the field's old
// value back over the key just typed.
function useMainView(needed: boolean): FunctionComponent | null {
  useEffect(() => {
    if (needed) return;
    const onInput = () => void MAIN_VIEW.load().catch(() => {});
    document.addEventListener('input', onInput, { capture: true, once: true });
    return () => document.removeEventListener('input', onInput, { capture: true });
  }, [needed]);
  return useChunk(MAIN_VIEW, needed);
}

export function App() {
  const loading = useAppStore((s) => s.loading);
  const view = useAppStore((s) => s.view);
  const init = useAppStore((s) => s.init);
  const MainView = useMainView(!loading && view === 'main');
  const lastAuthMode = useRef<AuthMode | null>(null);

  // Before the first paint rather than after it: the first request then goes
  // out a frame sooner, and a quick answer replaces "加载中..." before it is drawn.
  useLayoutEffect(() => {
    void init();
  }, [init]);

  if (!loading && view !== 'main') lastAuthMode.current = view;
  // Until the main view's code is here, the screen just left stays as it was
  // (with what was typed in it); on a start that finds the notebook open, the
  // loading text stays.
  const authMode = view === 'main' ? (MainView ? null : lastAuthMode.current) : view;
  if (loading || (authMode === null && !MainView)) return <div class="loading-screen">加载中...</div>;
  return (
    <>
      {authMode !== null ? <AuthScreen mode={authMode} /> : MainView && <MainView />}
      <BusyIndicator />
    </>
  );
}

import { useLayoutEffect } from 'preact/hooks';
import { AuthScreen } from '../features/auth/AuthScreen';
import { useAppStore } from '../store/appStore';
import { BusyIndicator } from './BusyIndicator';
import { MainView } from './MainView';

export function App() {
  const loading = useAppStore((s) => s.loading);
  const view = useAppStore((s) => s.view);
  const init = useAppStore((s) => s.init);

  // Before the first paint rather than after it: the first request then goes
  // out a frame sooner, and a quick answer replaces "加载中..." before it is drawn.
  useLayoutEffect(() => {
    void init();
  }, [init]);

  if (loading) return <div class="loading-screen">加载中...</div>;
  return (
    <>
      {view === 'setup' || view === 'unlock' ? <AuthScreen mode={view} /> : <MainView />}
      <BusyIndicator />
    </>
  );
}

import { type AuthMode, type AuthScreen, mountAuthScreen } from '../features/auth/authScreen';
import { mountRefusedStore } from '../features/auth/refusedStore';
import { appStore } from '../store/appStore';
import { showBusyIn } from './busy';
import { MAIN_VIEW } from './mainViewLoader';

// The document's frame: the loading text until the first answer, then the
// setup or lock screen (plain markup) or the main view (rendered by Preact,
// whose chunk is asked for as soon as typing starts). Until that chunk is
// here, the screen just left stays as it was, with what was typed in it; on
// a start that finds the notebook open, the loading text stays. Returns the
// way to take it all down again.
export function startApp(root: HTMLElement): () => void {
  let auth: AuthScreen | null = null;
  let stopBusy: (() => void) | null = null;
  // The main view's module while it is shown.
  let main: { hideMainView: (root: HTMLElement) => void } | null = null;
  let awaitingMain = false;
  // The screen of a refused store file, while it is shown.
  let removeRefused: (() => void) | null = null;

  const showRefused = () => {
    const { refusal } = appStore.getState();
    if (removeRefused || !refusal) return;
    root.replaceChildren();
    removeRefused = mountRefusedStore(root, refusal, {
      started: () => {
        appStore.setState({ view: 'setup', refusal: null, loading: true });
        void appStore.getState().init();
      },
    });
  };

  const showAuth = (mode: AuthMode) => {
    main?.hideMainView(root);
    main = null;
    removeRefused?.();
    removeRefused = null;
    if (auth) return auth.setMode(mode);
    root.replaceChildren();
    auth = mountAuthScreen(root, mode);
    stopBusy = showBusyIn(root);
  };

  const showMain = () => {
    if (main) return;
    const loaded = MAIN_VIEW.loaded();
    if (loaded === null) {
      if (awaitingMain) return;
      awaitingMain = true;
      // Tried again at the next change when the load fails.
      MAIN_VIEW.load()
        .then(follow, () => {})
        .finally(() => {
          awaitingMain = false;
        });
      return;
    }
    auth?.destroy();
    stopBusy?.();
    auth = null;
    stopBusy = null;
    root.replaceChildren();
    loaded.showMainView(root);
    main = loaded;
  };

  function follow() {
    const { loading, view } = appStore.getState();
    if (loading) return;
    if (view === 'main') showMain();
    else if (view === 'refused') showRefused();
    else showAuth(view);
  }

  // Typing only starts the load: the screen is not touched between a key's
  // input listeners.
  const preload = () => void MAIN_VIEW.load().catch(() => {});
  document.addEventListener('input', preload, { capture: true, once: true });

  root.innerHTML = '<div class="loading-screen">加载中...</div>';
  const stopFollowing = appStore.subscribe(follow);
  // Before the first paint: the first request goes out a frame sooner, and a
  // quick answer replaces "加载中..." before it is drawn.
  void appStore.getState().init();
  follow();

  return () => {
    stopFollowing();
    document.removeEventListener('input', preload, { capture: true });
    auth?.destroy();
    stopBusy?.();
    removeRefused?.();
    main?.hideMainView(root);
    root.replaceChildren();
  };
}

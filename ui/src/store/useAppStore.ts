// The hook components read the store through; apart from the store itself so
// that the setup and lock screens, which are not components, load no hooks.
import { useSyncExternalStore } from 'preact/compat';
import { type AppState, appStore } from './appStore';

export function useAppStore<T>(selector: (state: AppState) => T): T {
  return useSyncExternalStore(appStore.subscribe, () => selector(appStore.getState()));
}

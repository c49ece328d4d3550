// The main view and every page under it come in a chunk of their own, so the
// setup and lock screens start with only what they show. It is asked for once,
// when typing starts on those screens or at the latest when the view turns to
// the notebook, and kept from then on.
import type { FunctionComponent } from 'preact';

let loaded: FunctionComponent | null = null;
let loading: Promise<FunctionComponent> | null = null;

export function loadMainView(): Promise<FunctionComponent> {
  loading ??= import('./MainView').then(
    (module) => {
      loaded = module.MainView;
      return loaded;
    },
    (e: unknown) => {
      // A later call tries again.
      loading = null;
      throw e;
    },
  );
  return loading;
}

// The main view once its chunk has arrived, else null.
export function loadedMainView(): FunctionComponent | null {
  return loaded;
}

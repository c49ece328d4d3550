// The whole map's layout, off the page's thread so the window never freezes.
// Messages: in, a LayoutInput; out, {progress} after each slice, then {positions}.
import { forceLayoutSteps, type LayoutInput } from './forceLayout';

// The document's types know only the window; in here `self` is the worker.
const scope = self as unknown as {
  onmessage: ((event: MessageEvent<LayoutInput>) => void) | null;
  postMessage: (message: unknown) => void;
};

scope.onmessage = (event) => {
  const steps = forceLayoutSteps(event.data);
  for (;;) {
    const step = steps.next();
    if (step.done) {
      scope.postMessage({ positions: step.value });
      return;
    }
    scope.postMessage({ progress: step.value });
  }
};

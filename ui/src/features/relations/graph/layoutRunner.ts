import type { GraphPosition } from '../../../api/types';
import { forceLayoutSteps, type LayoutInput } from './forceLayout';

export interface LayoutJob {
  done: Promise<GraphPosition[]>;
  cancel: () => void;
}

// Starts the layout in the packed worker script; where a worker cannot start,
// runs the same steps on the page a slice per task, so input still gets in.
export function startLayout(input: LayoutInput, progress: (share: number) => void): LayoutJob {
  let worker: Worker | null = null;
  try {
    worker = new Worker(new URL('./layoutWorker.ts', import.meta.url));
  } catch {
    worker = null;
  }
  if (!worker) return onPage(input, progress);
  const w = worker;
  let settle: { resolve: (p: GraphPosition[]) => void; reject: (e: unknown) => void } | null = null;
  const done = new Promise<GraphPosition[]>((resolve, reject) => {
    settle = { resolve, reject };
  });
  let fellBack: LayoutJob | null = null;
  w.onmessage = (event: MessageEvent<{ progress?: number; positions?: GraphPosition[] }>) => {
    if (event.data.positions) {
      settle!.resolve(event.data.positions);
      w.terminate();
    } else if (event.data.progress !== undefined) {
      progress(event.data.progress);
    }
  };
  w.onerror = (event) => {
    event.preventDefault();
    w.terminate();
    fellBack = onPage(input, progress);
    fellBack.done.then(settle!.resolve, settle!.reject);
  };
  w.postMessage(input);
  return {
    done,
    cancel: () => {
      w.terminate();
      fellBack?.cancel();
    },
  };
}

function onPage(input: LayoutInput, progress: (share: number) => void): LayoutJob {
  let cancelled = false;
  const steps = forceLayoutSteps(input, 2);
  const done = new Promise<GraphPosition[]>((resolve) => {
    const next = () => {
      if (cancelled) return;
      const step = steps.next();
      if (step.done) return resolve(step.value);
      progress(step.value);
      setTimeout(next, 0);
    };
    setTimeout(next, 0);
  });
  return { done, cancel: () => (cancelled = true) };
}

// Browsers cap a single timer at 2^31-1 ms; long idle times are waited out in steps.
const MAX_TIMER_MS = 2_147_483_647;

export function idleDelayMs(minutes: number): number | null {
  if (!Number.isFinite(minutes) || minutes <= 0) return null;
  return minutes * 60_000;
}

export interface IdleWatch {
  activity(): void;
  dispose(): void;
}

// Activity only records a time stamp (pointer moves arrive by the hundred);
// the timer compares against it when it fires, which also copes with timers
// that fire late after the machine slept.
export function startIdleWatch(delayMs: number, onIdle: () => void): IdleWatch {
  let last = Date.now();
  let timer: ReturnType<typeof setTimeout> | undefined;
  let done = false;

  const check = () => {
    timer = undefined;
    if (done) return;
    const idle = Date.now() - last;
    if (idle >= delayMs) {
      done = true;
      onIdle();
      return;
    }
    schedule(delayMs - idle);
  };
  const schedule = (ms: number) => {
    timer = setTimeout(check, Math.min(Math.max(ms, 0), MAX_TIMER_MS));
  };

  schedule(delayMs);
  return {
    activity() {
      last = Date.now();
    },
    dispose() {
      done = true;
      if (timer !== undefined) clearTimeout(timer);
      timer = undefined;
    },
  };
}

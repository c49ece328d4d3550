// The one place that touches the host's injected transport. The host puts
// `window.__KINLOOM__.invoke` in place before any script of ours runs; its
// promise resolves with the decoded reply and rejects with the error text.

export type InvokeArgs = Record<string, unknown>;
export type InvokeFn = (name: string, args: InvokeArgs) => Promise<unknown>;

declare global {
  interface Window {
    __KINLOOM__?: { invoke?: InvokeFn };
  }
}

// Requests sent and not yet answered. The core works through them one at a
// time off the window's thread, so a long one (a wipe, an export) leaves the
// window live and the document can say that work is going on.
let inFlight = 0;
const inFlightListeners = new Set<(count: number) => void>();

function setInFlight(count: number) {
  inFlight = count;
  for (const listener of inFlightListeners) listener(count);
}

export function onInFlightChange(listener: (count: number) => void): () => void {
  inFlightListeners.add(listener);
  return () => inFlightListeners.delete(listener);
}

export function inFlightCount(): number {
  return inFlight;
}

export function bridgeInvoke(name: string, args: InvokeArgs = {}): Promise<unknown> {
  const invoke = typeof window === 'undefined' ? undefined : window.__KINLOOM__?.invoke;
  if (typeof invoke !== 'function') {
    // Outside the desktop window (a plain browser) there is no core to ask.
    return Promise.reject(`invoke unavailable for command ${name}`);
  }
  let reply: Promise<unknown>;
  try {
    reply = Promise.resolve(invoke(name, args));
  } catch (e) {
    return Promise.reject(e);
  }
  setInFlight(inFlight + 1);
  const done = () => setInFlight(inFlight - 1);
  reply.then(done, done);
  return reply;
}

// Failures the host meets on its own (a file it could not save) reach the
// document as a window event carrying the text to show.
export const HOST_FAILURE_EVENT = 'kinloom:failure';

export function onHostFailure(listener: (text: string) => void): () => void {
  if (typeof window === 'undefined') return () => {};
  const handle = (e: Event) => listener(String((e as CustomEvent).detail));
  window.addEventListener(HOST_FAILURE_EVENT, handle);
  return () => window.removeEventListener(HOST_FAILURE_EVENT, handle);
}

// The one place that touches the host's injected transport. The host puts
// `window.__KINLOOM__.invoke` in place before any script of ours runs; its
// promise resolves with the decoded reply and rejects with an Error carrying
// the core's text as `message` and the error's `kind`.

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
  // Shown on the root element too, so the window's own tests can wait until
  // every answer is in instead of sleeping.
  if (typeof document !== 'undefined') document.documentElement.dataset.requests = String(count);
  for (const listener of inFlightListeners) listener(count);
}

export function onInFlightChange(listener: (count: number) => void): () => void {
  inFlightListeners.add(listener);
  return () => inFlightListeners.delete(listener);
}

// A command's failure as the document decides on it: the core's text, shown
// as it is or replaced by a sentence, and its kind ("app_locked",
// "not_found", "foreign_key", "busy", "vault_damaged", ...).
export interface CommandFailure {
  message: string;
  kind: string;
}

export function failureOf(e: unknown): CommandFailure {
  if (typeof e === 'object' && e !== null && 'message' in e) {
    const kind = 'kind' in e && typeof e.kind === 'string' ? e.kind : 'unknown';
    return { message: String(e.message), kind };
  }
  return { message: String(e), kind: 'unknown' };
}

// An Error as the host's invoke makes one, for callers and fakes of it.
export function commandError(message: string, kind: string): Error & { kind: string } {
  const error = new Error(message) as Error & { kind: string };
  error.kind = kind;
  error.toString = () => message;
  return error;
}

// Told of every reply that says the vault is locked: the core locked itself
// (another copy changed the vault, a restore ran), whatever the view shows.
const lockedListeners = new Set<() => void>();

export function onLockedReply(listener: () => void): () => void {
  lockedListeners.add(listener);
  return () => lockedListeners.delete(listener);
}

export function bridgeInvoke(name: string, args: InvokeArgs = {}): Promise<unknown> {
  const invoke = typeof window === 'undefined' ? undefined : window.__KINLOOM__?.invoke;
  if (typeof invoke !== 'function') {
    // Outside the desktop window (a plain browser) there is no core to ask.
    return Promise.reject(commandError(`invoke unavailable for command ${name}`, 'unavailable'));
  }
  let reply: Promise<unknown>;
  try {
    reply = Promise.resolve(invoke(name, args));
  } catch (e) {
    return Promise.reject(e);
  }
  setInFlight(inFlight + 1);
  const done = () => setInFlight(inFlight - 1);
  reply.then(done, (e: unknown) => {
    done();
    if (failureOf(e).kind === 'app_locked') for (const listener of lockedListeners) listener();
  });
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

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

export function bridgeInvoke(name: string, args: InvokeArgs = {}): Promise<unknown> {
  const invoke = typeof window === 'undefined' ? undefined : window.__KINLOOM__?.invoke;
  if (typeof invoke !== 'function') {
    // Outside the desktop window (a plain browser) there is no core to ask.
    return Promise.reject(`invoke unavailable for command ${name}`);
  }
  try {
    return Promise.resolve(invoke(name, args));
  } catch (e) {
    return Promise.reject(e);
  }
}

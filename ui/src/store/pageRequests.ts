// Requests the keyboard, the menu and the quick switcher make of whichever
// page is shown: "new" (Ctrl+N), "focus the search field" (Ctrl+F), "open this
// contact". A request made while switching pages waits for the new page to
// take it; each is handled once.

import { useEffect, useRef } from 'preact/hooks';
import { createStore } from 'zustand/vanilla';

export type PageRequest = { kind: 'new' } | { kind: 'focus-search' } | { kind: 'open-contact'; id: string };

export const pageRequests = createStore<{ pending: PageRequest | null }>()(() => ({ pending: null }));

export function requestPage(request: PageRequest): void {
  pageRequests.setState({ pending: request });
}

// The page's handler; it returns false for a request it does not take, which
// is then dropped (a page with no search field, say).
// biome-ignore lint/suspicious/noConfusingVoidType: a handler with no return takes the request.
export function usePageRequests(handle: (request: PageRequest) => boolean | void): void {
  const handler = useRef(handle);
  handler.current = handle;
  useEffect(() => {
    const take = () => {
      const { pending } = pageRequests.getState();
      if (!pending) return;
      pageRequests.setState({ pending: null });
      handler.current(pending);
    };
    take();
    return pageRequests.subscribe(take);
  }, []);
}

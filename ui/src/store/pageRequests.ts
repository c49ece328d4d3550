// Requests the keyboard, the menu and the quick switcher make of whichever
// page is shown: "new" (Ctrl+N), "focus the search field" (Ctrl+F), "open this
// contact". A request made while switching pages waits for the new page to
// take it; each is handled once.

import { useEffect, useRef } from 'preact/hooks';
import { createStore } from 'zustand/vanilla';
import { appStore } from './appStore';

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
    // The page being left still listens until it unmounts; what is asked
    // while another page is on its way is that page's to take.
    const page = appStore.getState().page;
    const take = () => {
      const { pending } = pageRequests.getState();
      if (!pending || appStore.getState().page !== page) return;
      pageRequests.setState({ pending: null });
      handler.current(pending);
    };
    take();
    return pageRequests.subscribe(take);
  }, []);
}

// Reads vCards off the page's thread, so a phone's whole address book never
// freezes the window. Messages: in, {id, cards}; out, {id, results} in the
// same order.
import { type CardResult, readCard, type RawCard } from './vcard';

// The document's types know only the window; in here `self` is the worker.
const scope = self as unknown as {
  onmessage: ((event: MessageEvent<{ id: number; cards: RawCard[] }>) => void) | null;
  postMessage: (message: { id: number; results: CardResult[] }) => void;
};

scope.onmessage = (event) => {
  scope.postMessage({ id: event.data.id, results: event.data.cards.map(readCard) });
};

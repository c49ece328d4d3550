// One request per read where several parts ask for the same list. A read
// asked while the same one is on its way, with nothing changed since, gets
// its answer. The page's own loads as it appears also take an answer already
// arrived for this showing of it: whoever showed the page (an unlock, a click
// on its entry) has just asked. A new showing, or any change sent meanwhile,
// asks the core again; a failed request is not kept, so the next one tries anew.
import { changesSent } from '../api/changeCount';

interface Asked {
  changes: number;
  reply: Promise<unknown>;
  arrived: boolean;
}

const asked = new Map<string, Asked>();

export function newShowing(): void {
  asked.clear();
}

export function askOnce<T>(key: string, ask: () => Promise<T>, arrivedToo = false): Promise<T> {
  const last = asked.get(key);
  if (last && last.changes === changesSent() && (arrivedToo || !last.arrived)) return last.reply as Promise<T>;
  const entry: Asked = { changes: changesSent(), reply: ask(), arrived: false };
  asked.set(key, entry);
  entry.reply.then(
    () => {
      entry.arrived = true;
    },
    () => {
      if (asked.get(key) === entry) asked.delete(key);
    },
  );
  return entry.reply as Promise<T>;
}

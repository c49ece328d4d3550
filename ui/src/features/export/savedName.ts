// The host saves a download under a name of its own when the suggested one is
// taken ("kinloom-export (1).json") and says so with this event once the file
// is written.
export const SAVED_EVENT = 'kinloom:saved';
const LISTEN_MS = 30_000;

// Calls `named` with the name the next download was written under. Listened
// for from before the download is offered; a download that never finishes
// stops the listening after a while.
export function whenSaved(named: (fileName: string) => void): void {
  const onSaved = (e: Event) => {
    const detail = (e as CustomEvent<unknown>).detail;
    if (typeof detail !== 'string') return;
    stop();
    named(detail);
  };
  const timer = setTimeout(() => stop(), LISTEN_MS);
  const stop = () => {
    clearTimeout(timer);
    window.removeEventListener(SAVED_EVENT, onSaved);
  };
  window.addEventListener(SAVED_EVENT, onSaved);
}

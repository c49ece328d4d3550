import { type CardResult, readCard, type RawCard } from './vcard';

export type Progress = (done: number, total: number) => void;

// Cards per message: small enough for steady progress, large enough that
// messaging costs little beside the reading.
const BATCH = 250;
// Below this many cards, starting workers costs more than it saves.
const WORKERS_FROM = 500;
const SLICE_MS = 30;

// Lets the window paint and take input between slices read on the page.
const breathe = () => new Promise<void>((resolve) => setTimeout(resolve, 0));

function workerCount(): number {
  const cores = typeof navigator !== 'undefined' ? navigator.hardwareConcurrency || 2 : 2;
  return Math.max(1, Math.min(4, cores));
}

// Every card read, in order: by a few workers side by side (one per core,
// up to four) when the file is large, else on the page a slice per task.
// Where a worker cannot start or fails, the page reads what is left.
export async function readCards(cards: RawCard[], progress?: Progress): Promise<CardResult[]> {
  const results: (CardResult | undefined)[] = new Array(cards.length);
  if (cards.length >= WORKERS_FROM && typeof Worker !== 'undefined') {
    await inWorkers(cards, results, progress).catch(() => undefined);
  }
  let sliceStart = performance.now();
  for (let i = 0; i < cards.length; i++) {
    if (results[i]) continue;
    results[i] = readCard(cards[i]);
    if (performance.now() - sliceStart > SLICE_MS) {
      progress?.(i + 1, cards.length);
      await breathe();
      sliceStart = performance.now();
    }
  }
  return results as CardResult[];
}

function inWorkers(cards: RawCard[], results: (CardResult | undefined)[], progress?: Progress): Promise<void> {
  const batches = Math.ceil(cards.length / BATCH);
  const workers: Worker[] = [];
  let next = 0;
  let done = 0;
  let read = 0;
  return new Promise<void>((resolve, reject) => {
    const finish = (error?: unknown) => {
      for (const w of workers) w.terminate();
      workers.length = 0;
      if (error === undefined) resolve();
      else reject(error);
    };
    const send = (w: Worker) => {
      if (next >= batches) return;
      const id = next++;
      w.postMessage({ id, cards: cards.slice(id * BATCH, (id + 1) * BATCH) });
    };
    try {
      for (let n = workerCount(); n > 0; n--) {
        const w = new Worker(new URL('./vcardWorker.ts', import.meta.url));
        w.onmessage = (event: MessageEvent<{ id: number; results: CardResult[] }>) => {
          const { id, results: batch } = event.data;
          for (let k = 0; k < batch.length; k++) results[id * BATCH + k] = batch[k];
          read += batch.length;
          progress?.(read, cards.length);
          if (++done === batches) finish();
          else send(w);
        };
        w.onerror = (event) => {
          event.preventDefault();
          finish(new Error('worker failed'));
        };
        workers.push(w);
      }
    } catch (e) {
      finish(e);
      return;
    }
    // Two batches each, so no worker waits for the page between them.
    for (const w of [...workers, ...workers]) send(w);
  });
}

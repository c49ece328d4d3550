// A module that comes in a chunk of its own (import() in the packed document):
// asked for once and kept from then on; a failed load is tried again at the
// next ask.
import { useEffect, useState } from 'preact/hooks';

export interface Chunk<T> {
  load: () => Promise<T>;
  // The module's value once it has arrived, else null.
  loaded: () => T | null;
}

export function chunk<T>(importer: () => Promise<T>): Chunk<T> {
  let value: T | null = null;
  let pending: Promise<T> | null = null;
  return {
    load: () => {
      pending ??= importer().then(
        (v) => {
          value = v;
          return v;
        },
        (e: unknown) => {
          pending = null;
          throw e;
        },
      );
      return pending;
    },
    loaded: () => value,
  };
}

// The chunk's value once it is here, whoever asked for it; asked for while
// `wanted`.
export function useChunk<T>(source: Chunk<T>, wanted: boolean): T | null {
  // Set through a function: the value is often a component, itself a function.
  const [arrived, setArrived] = useState<T | null>(null);
  const value = arrived ?? source.loaded();
  useEffect(() => {
    if (value !== null || !wanted) return;
    let live = true;
    source.load().then(
      (v) => live && setArrived(() => v),
      () => {},
    );
    return () => {
      live = false;
    };
  }, [source, wanted, value]);
  return value;
}

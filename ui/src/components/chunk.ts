// A module that comes in a chunk of its own (import() in the packed document):
// asked for once and kept from then on; a failed load is tried again at the
// next ask.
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

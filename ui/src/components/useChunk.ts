import { useEffect, useState } from 'preact/hooks';
import type { Chunk } from './chunk';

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

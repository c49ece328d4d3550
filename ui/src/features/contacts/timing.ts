// User-timing measures a benchmark can read with
// performance.getEntriesByName(name): each spans from markStart(name) to the
// commit that showed its result.
const KEEP = 500;

export function markStart(name: string): void {
  if (typeof performance === 'undefined' || !performance.mark) return;
  performance.mark(`${name}-start`);
}

export function measureSince(name: string): void {
  if (typeof performance === 'undefined' || !performance.measure) return;
  const start = `${name}-start`;
  if (performance.getEntriesByName(start, 'mark').length === 0) return;
  performance.measure(name, start);
  performance.clearMarks(start);
  // A long session must not grow the timeline without bound.
  if (performance.getEntriesByName(name, 'measure').length > KEEP) performance.clearMeasures(name);
}

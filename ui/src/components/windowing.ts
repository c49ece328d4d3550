// Layout of a windowed list of variable-height rows stacked `gap` apart.
// offsets[i] is the top of row i; offsets[n] is the end of the last row plus
// one gap, so the list's height is offsets[n] - gap (0 when empty).
export function rowOffsets(count: number, heightOf: (index: number) => number, gap: number): Float64Array {
  const offsets = new Float64Array(count + 1);
  for (let i = 0; i < count; i++) offsets[i + 1] = offsets[i] + heightOf(i) + gap;
  return offsets;
}

export function listHeight(offsets: Float64Array, gap: number): number {
  const count = offsets.length - 1;
  return count === 0 ? 0 : offsets[count] - gap;
}

// Rows [start, end) that intersect the viewport widened by `overscan` pixels
// above and below.
export function visibleRange(
  offsets: Float64Array,
  scrollTop: number,
  viewportHeight: number,
  overscan: number,
): { start: number; end: number } {
  const count = offsets.length - 1;
  if (count === 0) return { start: 0, end: 0 };
  const top = Math.max(0, scrollTop - overscan);
  const bottom = scrollTop + viewportHeight + overscan;
  // First row whose next row starts below `top`: that row reaches past `top`.
  let lo = 0;
  let hi = count - 1;
  while (lo < hi) {
    const mid = (lo + hi) >> 1;
    if (offsets[mid + 1] <= top) lo = mid + 1;
    else hi = mid;
  }
  const start = lo;
  // First row that starts at or below `bottom`.
  lo = start;
  hi = count;
  while (lo < hi) {
    const mid = (lo + hi) >> 1;
    if (offsets[mid] < bottom) lo = mid + 1;
    else hi = mid;
  }
  return { start, end: Math.max(lo, start + 1) };
}

// Spacer heights around the rendered rows [start, end). Every rendered row but
// the list's last carries the gap below it.
export function spacers(offsets: Float64Array, gap: number, start: number, end: number): { before: number; after: number } {
  const count = offsets.length - 1;
  if (count === 0) return { before: 0, after: 0 };
  return { before: offsets[start], after: end < count ? listHeight(offsets, gap) - offsets[end] : 0 };
}

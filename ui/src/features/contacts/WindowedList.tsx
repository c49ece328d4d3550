import type { ComponentChildren } from 'preact';
import { useCallback, useLayoutEffect, useMemo, useRef, useState } from 'preact/hooks';
import { rowOffsets, spacers, visibleRange } from './windowing';

interface WindowedListProps<T> {
  items: readonly T[];
  keyOf: (item: T) => string;
  // Used until a row has been rendered and measured.
  estimateHeight: (item: T) => number;
  gap: number;
  renderItem: (item: T) => ComponentChildren;
  // Scrolls back to the top whenever this value changes (a new search text).
  resetKey?: unknown;
  class?: string;
}

// Rows rendered beyond each edge of the viewport, so a quick scroll finds them ready.
const OVERSCAN_PX = 600;
// Before the first layout (or where nothing lays out) assume a window-sized viewport.
const FALLBACK_VIEWPORT_PX = 800;

// Renders only the rows near the viewport, in list order, between two spacers
// that stand for the rows above and below; rows keep their own look.
export function WindowedList<T>({ items, keyOf, estimateHeight, gap, renderItem, resetKey, class: className }: WindowedListProps<T>) {
  const containerRef = useRef<HTMLDivElement>(null);
  const heights = useRef(new Map<string, number>());
  const scrollTop = useRef(0);
  const viewport = useRef(0);
  const [measured, setMeasured] = useState(0);
  const [, setTick] = useState(0);

  const offsets = useMemo(
    () =>
      rowOffsets(items.length, (i) => heights.current.get(keyOf(items[i])) ?? estimateHeight(items[i]), gap),
    // `measured` changes whenever a stored height does.
    [items, keyOf, estimateHeight, gap, measured],
  );

  const range = visibleRange(offsets, scrollTop.current, viewport.current || FALLBACK_VIEWPORT_PX, OVERSCAN_PX);
  const rendered = useRef(range);
  rendered.current = range;
  const { before, after } = spacers(offsets, gap, range.start, range.end);
  const offsetsRef = useRef(offsets);
  offsetsRef.current = offsets;

  const refresh = useCallback(() => {
    const el = containerRef.current;
    if (!el) return;
    scrollTop.current = el.scrollTop;
    viewport.current = el.clientHeight;
    const next = visibleRange(offsetsRef.current, scrollTop.current, viewport.current || FALLBACK_VIEWPORT_PX, OVERSCAN_PX);
    if (next.start !== rendered.current.start || next.end !== rendered.current.end) setTick((t) => t + 1);
  }, []);

  useLayoutEffect(() => {
    const el = containerRef.current;
    if (el) el.scrollTop = 0;
    scrollTop.current = 0;
    refresh();
  }, [resetKey, refresh]);

  useLayoutEffect(() => {
    const el = containerRef.current;
    if (!el || typeof ResizeObserver === 'undefined') return;
    let width = el.clientWidth;
    const observer = new ResizeObserver(() => {
      // A new width rewraps tag chips: heights measured at the old width are stale.
      if (el.clientWidth !== width) {
        width = el.clientWidth;
        heights.current.clear();
        setMeasured((m) => m + 1);
      }
      refresh();
    });
    observer.observe(el);
    return () => observer.disconnect();
  }, [refresh]);

  // Measure the rows just rendered; a changed height moves every row below it.
  useLayoutEffect(() => {
    const el = containerRef.current;
    if (!el) return;
    let changed = false;
    for (const row of Array.from(el.children) as HTMLElement[]) {
      const key = row.dataset.key;
      if (key === undefined) continue;
      const h = row.getBoundingClientRect().height;
      if (h <= 0) continue; // not laid out (hidden, or no layout engine)
      const old = heights.current.get(key);
      if (old === undefined || Math.abs(old - h) > 0.5) {
        heights.current.set(key, h);
        changed = true;
      }
    }
    if (changed) setMeasured((m) => m + 1);
    else refresh();
  });

  const last = items.length - 1;
  const rows: ComponentChildren[] = [];
  for (let i = range.start; i < range.end; i++) {
    const item = items[i];
    const key = keyOf(item);
    rows.push(
      <div key={key} data-key={key} style={i < last ? { marginBottom: `${gap}px` } : undefined}>
        {renderItem(item)}
      </div>,
    );
  }

  return (
    <div ref={containerRef} class={className ? `windowed-list ${className}` : 'windowed-list'} onScroll={refresh}>
      <div style={{ height: `${before}px` }} />
      {rows}
      <div style={{ height: `${after}px` }} />
    </div>
  );
}

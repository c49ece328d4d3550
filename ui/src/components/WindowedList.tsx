import type { ComponentChildren } from 'preact';
import { useCallback, useEffect, useLayoutEffect, useMemo, useRef, useState } from 'preact/hooks';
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
  // Scrolls row `index` to the top each time a new object is given (a letter
  // of an index beside the list).
  jump?: { index: number };
  class?: string;
}

// Rows rendered beyond each edge of the viewport, so a quick scroll finds them ready.
const OVERSCAN_PX = 600;
// Before the first layout (or where nothing lays out) assume a window-sized viewport.
const FALLBACK_VIEWPORT_PX = 800;
// The last viewport height seen: a list shown again starts with the right window.
let lastViewport = 0;

interface Layout {
  heights: Float64Array;
  offsets: Float64Array;
}

// Renders only the rows near the viewport, in list order, between two spacers
// that stand for the rows above and below; rows keep their own look.
//
// Rows are keyed by position, not by item: when the list changes (a search
// keystroke) or scrolls, the rows already on screen are updated in place
// instead of being torn down and built again.
export function WindowedList<T>({
  items,
  keyOf,
  estimateHeight,
  gap,
  renderItem,
  resetKey,
  jump,
  class: className,
}: WindowedListProps<T>) {
  const containerRef = useRef<HTMLDivElement>(null);
  // Measured heights by item key, so a row keeps its height when the list is filtered.
  const measuredHeights = useRef(new Map<string, number>());
  const scrollTop = useRef(0);
  const viewport = useRef(lastViewport);
  const [widthEpoch, setWidthEpoch] = useState(0);
  const [, setTick] = useState(0);
  // The first render shows only the rows in view; the rows beyond its edges
  // follow once that has been painted (effects run after paint).
  const [overscan, setOverscan] = useState(0);
  const overscanRef = useRef(overscan);
  overscanRef.current = overscan;
  useEffect(() => setOverscan(OVERSCAN_PX), []);

  // A new reset key shows the top at once, in this very render.
  const lastResetKey = useRef(resetKey);
  if (lastResetKey.current !== resetKey) {
    lastResetKey.current = resetKey;
    scrollTop.current = 0;
  }

  // One pass over the items per new list; measurements then patch it in place.
  // biome-ignore lint/correctness/useExhaustiveDependencies: widthEpoch marks the measured heights dropped.
  const layout = useMemo<Layout>(() => {
    const heights = new Float64Array(items.length);
    const known = measuredHeights.current;
    if (known.size === 0) for (let i = 0; i < items.length; i++) heights[i] = estimateHeight(items[i]);
    else for (let i = 0; i < items.length; i++) heights[i] = known.get(keyOf(items[i])) ?? estimateHeight(items[i]);
    return { heights, offsets: rowOffsets(items.length, (i) => heights[i], gap) };
    // `widthEpoch` changes when the measured heights are dropped.
  }, [items, keyOf, estimateHeight, gap, widthEpoch]);
  const layoutRef = useRef(layout);
  layoutRef.current = layout;

  // A new list, like the first, shows the rows in view at once and those
  // beyond its edges once that has been painted: a keystroke's answer then
  // costs the rows the user sees, not the half again that may be scrolled to.
  const lastItems = useRef(items);
  const fresh = lastItems.current !== items;
  lastItems.current = items;
  // biome-ignore lint/correctness/useExhaustiveDependencies: once per new list; `fresh` is read as this render saw it.
  useEffect(() => {
    if (fresh) setTick((t) => t + 1);
  }, [items]);
  const range = visibleRange(
    layout.offsets,
    scrollTop.current,
    viewport.current || FALLBACK_VIEWPORT_PX,
    fresh ? 0 : overscan,
  );
  const rendered = useRef(range);
  rendered.current = range;
  const { before, after } = spacers(layout.offsets, gap, range.start, range.end);

  const refresh = useCallback(() => {
    const el = containerRef.current;
    if (!el) return;
    scrollTop.current = el.scrollTop;
    viewport.current = el.clientHeight;
    if (viewport.current > 0) lastViewport = viewport.current;
    const next = visibleRange(
      layoutRef.current.offsets,
      scrollTop.current,
      viewport.current || FALLBACK_VIEWPORT_PX,
      overscanRef.current,
    );
    if (next.start !== rendered.current.start || next.end !== rendered.current.end) setTick((t) => t + 1);
  }, []);

  // biome-ignore lint/correctness/useExhaustiveDependencies: a new resetKey scrolls back to the top.
  useLayoutEffect(() => {
    const el = containerRef.current;
    if (el && el.scrollTop !== 0) el.scrollTop = 0;
  }, [resetKey]);

  useLayoutEffect(() => {
    const el = containerRef.current;
    if (!el || !jump) return;
    const { offsets } = layoutRef.current;
    const top = offsets[Math.max(0, Math.min(jump.index, offsets.length - 1))];
    el.scrollTop = top;
    scrollTop.current = top;
    refresh();
  }, [jump, refresh]);

  useLayoutEffect(() => {
    const el = containerRef.current;
    if (!el || typeof ResizeObserver === 'undefined') return;
    let width = el.clientWidth;
    const observer = new ResizeObserver(() => {
      // A new width rewraps tag chips: heights measured at the old width are stale.
      if (el.clientWidth !== width) {
        width = el.clientWidth;
        measuredHeights.current.clear();
        setWidthEpoch((e) => e + 1);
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
    const { heights } = layout;
    let changed = false;
    for (const row of Array.from(el.children) as HTMLElement[]) {
      const index = row.dataset.index;
      if (index === undefined) continue;
      const i = Number(index);
      const h = row.getBoundingClientRect().height;
      if (h <= 0 || i >= items.length) continue; // not laid out (hidden, or no layout engine)
      measuredHeights.current.set(keyOf(items[i]), h);
      if (Math.abs(heights[i] - h) > 0.5) {
        heights[i] = h;
        changed = true;
      }
    }
    if (changed) {
      layout.offsets = rowOffsets(items.length, (i) => heights[i], gap);
      setTick((t) => t + 1);
    } else {
      refresh();
    }
  });

  const last = items.length - 1;
  const rows: ComponentChildren[] = [];
  for (let i = range.start; i < range.end; i++) {
    rows.push(
      <div key={i} data-index={i} style={i < last ? { marginBottom: `${gap}px` } : undefined}>
        {renderItem(items[i])}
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

import { useEffect, useMemo, useRef } from 'preact/hooks';
import uPlot from 'uplot';
import 'uplot/dist/uPlot.min.css';
import type { ActivityMonth } from '../../api/types';
import { axisMonth, countText, monthLabel, monthTotal, stackedRows, typeColor, typesIn } from './activityView';

// Without a 2D canvas (a document under test) only the list is shown.
function canDraw(): boolean {
  try {
    return document.createElement('canvas').getContext('2d') !== null;
  } catch {
    return false;
  }
}

// "互动趋势": interactions per month over twelve months, stacked by type.
// uPlot draws the bars; its legend shows the hovered month's exact counts and
// a list beside the canvas gives them to assistive technology.
export function TrendChart({ months }: { months: readonly ActivityMonth[] }) {
  const box = useRef<HTMLDivElement>(null);
  const types = useMemo(() => typesIn(months), [months]);
  const empty = months.every((m) => monthTotal(m) === 0);

  useEffect(() => {
    const el = box.current;
    if (!el || empty || !canDraw()) return;
    const rows = stackedRows(months, types);
    const xs = months.map((_, i) => i);
    const bars = uPlot.paths.bars!({ size: [0.6, 48] });
    const style = getComputedStyle(el);
    const text = style.getPropertyValue('--text-secondary').trim() || '#6e6e73';
    const grid = style.getPropertyValue('--border-light').trim() || '#e5e5ea';
    const axis = { stroke: text, grid: { stroke: grid, width: 1 }, ticks: { stroke: grid, width: 1 } };
    // Drawn top band first so each lower band paints over the one above it.
    const order = types.map((_, i) => types.length - 1 - i);
    let plot: uPlot | null = null;
    try {
      plot = new uPlot(
        {
          width: Math.max(320, el.clientWidth),
          height: 220,
          legend: { show: true, live: true },
          cursor: { points: { show: false } },
          scales: { x: { time: false, range: [-0.5, months.length - 0.5] } },
          axes: [
            { ...axis, values: (_u, ticks) => ticks.map((t) => (Number.isInteger(t) && months[t] ? axisMonth(months[t].month) : '')) },
            { ...axis, values: (_u, ticks) => ticks.map((t) => (Number.isInteger(t) ? countText(t) : '')) },
          ],
          series: [
            // Away from the bars the legend tells the latest month, never a
            // row of labels with nothing after their colons.
            { label: '月份', value: (_u, v) => months[v ?? months.length - 1]?.month ?? '' },
            ...order.map((k) => ({
              label: types[k],
              fill: typeColor(types[k], k),
              stroke: typeColor(types[k], k),
              paths: bars,
              points: { show: false },
              // The band's own count, not the running sum it is drawn at.
              value: (_u: uPlot, _v: number | null, _s: number, idx: number | null) =>
                countText(months[idx ?? months.length - 1]?.by_type[types[k]] ?? 0),
            })),
          ],
        },
        [xs, ...order.map((k) => rows[k])],
        el,
      );
    } catch {
      plot = null; // no canvas to draw on: the list below still tells the counts
    }
    const resize = () => plot?.setSize({ width: Math.max(320, el.clientWidth), height: 220 });
    const observer = typeof ResizeObserver === 'undefined' ? null : new ResizeObserver(resize);
    observer?.observe(el);
    return () => {
      observer?.disconnect();
      plot?.destroy();
    };
  }, [months, types, empty]);

  if (empty) return <p class="chart-empty">过去 12 个月还没有互动记录，记下一次互动后这里会显示趋势。</p>;
  return (
    <div class="trend-chart">
      <div ref={box} class="trend-plot" aria-hidden="true" />
      <ul class="sr-only" aria-label="每月互动">
        {months.map((m) => (
          <li key={m.month}>{monthLabel(m, types)}</li>
        ))}
      </ul>
    </div>
  );
}

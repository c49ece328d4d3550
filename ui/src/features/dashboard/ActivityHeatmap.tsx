import { useMemo } from 'preact/hooks';
import type { ActivityDay } from '../../api/types';
import { heatCells, heatLevel } from './activityView';

const CELL = 11;
const STEP = 13;

// "活跃度": interactions per day over the last 52 weeks, one square a day,
// as plain SVG; each square's title tells the date and the exact count.
export function ActivityHeatmap({ days, today }: { days: readonly ActivityDay[]; today: string }) {
  const cells = useMemo(() => heatCells({ days: [...days] }, today), [days, today]);
  if (days.length === 0) return <p class="chart-empty">过去一年还没有互动记录，每记一次互动，这里就会亮起一格。</p>;
  const max = Math.max(...cells.map((c) => c.count));
  const total = cells.reduce((a, c) => a + c.count, 0);
  return (
    <svg
      class="heatmap"
      viewBox={`0 0 ${52 * STEP} ${7 * STEP}`}
      role="img"
      aria-label={`过去 52 周共 ${total} 次互动，${days.length} 天有互动`}
    >
      {cells.map((c) => {
        const label = `${c.date}：${c.count} 次互动`;
        return (
          <rect
            key={c.date}
            class={`heat-cell level-${heatLevel(c.count, max)}`}
            x={c.week * STEP}
            y={c.day * STEP}
            width={CELL}
            height={CELL}
            rx={2}
            aria-label={label}
            data-date={c.date}
            data-count={c.count}
          >
            <title>{label}</title>
          </rect>
        );
      })}
    </svg>
  );
}

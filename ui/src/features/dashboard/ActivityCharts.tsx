import { useEffect, useState } from 'preact/hooks';
import { loadActivity } from '../../store/reads';
import type { Activity } from '../../api/types';
import { ActivityHeatmap } from './ActivityHeatmap';
import { localDay } from './activityView';
import { TagBars } from './TagBars';
import { TrendChart } from './TrendChart';
import './charts.css';

// The dashboard's three charts, from one get_activity call, made again
// whenever the dashboard's counts are (`reloadKey` changes). Today is sent
// explicitly so the heat map's squares and the core's days agree.
export function ActivityCharts({ reloadKey }: { reloadKey?: unknown }) {
  const [activity, setActivity] = useState<Activity | null>(null);
  const [failed, setFailed] = useState(false);
  const [today] = useState(() => localDay());

  // biome-ignore lint/correctness/useExhaustiveDependencies: reloadKey is the dashboard's signal to read again.
  useEffect(() => {
    let stale = false;
    loadActivity(today).then(
      (a) => !stale && setActivity(a),
      () => !stale && setFailed(true),
    );
    return () => {
      stale = true;
    };
  }, [today, reloadKey]);

  if (failed) return <p class="chart-empty">图表暂时无法加载。</p>;
  if (activity === null) return null;
  return (
    <div class="activity-charts">
      <section class="dashboard-section chart-card">
        <h2 class="dashboard-heading">互动趋势</h2>
        <TrendChart months={activity.months} />
      </section>
      <section class="dashboard-section chart-card">
        <h2 class="dashboard-heading">标签分布</h2>
        <TagBars tags={activity.top_tags} />
      </section>
      <section class="dashboard-section chart-card">
        <h2 class="dashboard-heading">活跃度</h2>
        <ActivityHeatmap days={activity.days} today={today} />
      </section>
    </div>
  );
}

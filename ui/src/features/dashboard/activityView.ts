import type { Activity, ActivityMonth } from '../../api/types';
import { INTERACTION_TYPES } from '../interactions/interactionForm';

// The local calendar day as YYYY-MM-DD.
export function localDay(now: Date = new Date()): string {
  const pad = (n: number) => String(n).padStart(2, '0');
  return `${now.getFullYear()}-${pad(now.getMonth() + 1)}-${pad(now.getDate())}`;
}

// The types present in the months, the form's own types first in their order,
// then any other text in order of first appearance.
export function typesIn(months: readonly ActivityMonth[]): string[] {
  const seen = new Set<string>();
  for (const m of months) for (const t of Object.keys(m.by_type)) seen.add(t);
  const known = INTERACTION_TYPES.filter((t) => seen.has(t));
  const others = [...seen].filter((t) => !(INTERACTION_TYPES as readonly string[]).includes(t));
  return [...known, ...others];
}

export function monthTotal(m: ActivityMonth): number {
  return Object.values(m.by_type).reduce((a, b) => a + b, 0);
}

// "2026-03：见面 2，电话 1，共 3 次"
// Counts as the dashboard writes them: 12,345.
export const countText = (n: number): string => n.toLocaleString('zh-CN');

// "2026-01" as the chart's axis names it: 1月.
export const axisMonth = (month: string): string => `${Number(month.slice(5, 7))}月`;

export function monthLabel(m: ActivityMonth, types: readonly string[]): string {
  const parts = types.filter((t) => (m.by_type[t] ?? 0) > 0).map((t) => `${t} ${countText(m.by_type[t])}`);
  const total = monthTotal(m);
  return total === 0 ? `${m.month}：没有互动` : `${m.month}：${parts.join('，')}，共 ${countText(total)} 次`;
}

// Running sums per type, bottom type first: row k is the top edge of type k's
// band, so drawing rows from the last down stacks them.
export function stackedRows(months: readonly ActivityMonth[], types: readonly string[]): number[][] {
  const rows: number[][] = [];
  let below = months.map(() => 0);
  for (const t of types) {
    const row = months.map((m, i) => below[i] + (m.by_type[t] ?? 0));
    rows.push(row);
    below = row;
  }
  return rows;
}

export interface HeatCell {
  date: string;
  count: number;
  week: number; // column, 0 the oldest
  day: number; // row within the week, 0..6
}

// The 364 days ending with `today`, as 52 columns of 7, oldest first.
export function heatCells(activity: Pick<Activity, 'days'>, today: string): HeatCell[] {
  const counts = new Map(activity.days.map((d) => [d.date, d.count]));
  const [y, m, d] = today.split('-').map(Number);
  const cells: HeatCell[] = [];
  for (let i = 0; i < 364; i++) {
    const date = new Date(Date.UTC(y, m - 1, d - 363 + i));
    const text = date.toISOString().slice(0, 10);
    cells.push({ date: text, count: counts.get(text) ?? 0, week: Math.floor(i / 7), day: i % 7 });
  }
  return cells;
}

// Five shades: none, then quarters of the busiest day.
export function heatLevel(count: number, max: number): number {
  if (count <= 0 || max <= 0) return 0;
  return Math.min(4, Math.ceil((count / max) * 4));
}

export const TYPE_COLORS: Record<string, string> = {
  见面: '#5e5ce6',
  电话: '#0a84ff',
  微信: '#30d158',
  邮件: '#ff9f0a',
  聚餐: '#ff453a',
  送礼: '#bf5af2',
  其他: '#8e8e93',
};

export function typeColor(type: string, index: number): string {
  const spare = ['#64d2ff', '#ffd60a', '#ac8e68', '#ff375f'];
  return TYPE_COLORS[type] ?? spare[index % spare.length];
}

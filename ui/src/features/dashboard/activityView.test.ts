import { describe, expect, it } from 'vitest';
import type { ActivityMonth } from '../../api/types';
import { axisMonth, countText, heatCells, heatLevel, localDay, monthLabel, stackedRows, typesIn } from './activityView';

const months: ActivityMonth[] = [
  { month: '2026-01', by_type: { 电话: 2, 见面: 1 } },
  { month: '2026-02', by_type: {} },
  { month: '2026-03', by_type: { 自定义: 4, 见面: 3 } },
];

describe('activity view', () => {
  it('lists the form types first, then others as they appear', () => {
    expect(typesIn(months)).toEqual(['见面', '电话', '自定义']);
  });

  it('stacks each type on the ones below it', () => {
    expect(stackedRows(months, ['见面', '电话', '自定义'])).toEqual([
      [1, 0, 3],
      [3, 0, 3],
      [3, 0, 7],
    ]);
  });

  it.each([
    [0, '2026-01：见面 1，电话 2，共 3 次'],
    [1, '2026-02：没有互动'],
    [2, '2026-03：见面 3，自定义 4，共 7 次'],
  ])('labels month %i with its exact counts', (i, label) => {
    expect(monthLabel(months[i], typesIn(months))).toBe(label);
  });

  it('lays 364 days ending today into 52 weeks, counts by date', () => {
    const cells = heatCells({ days: [{ date: '2025-03-17', count: 2 }, { date: '2026-03-15', count: 5 }] }, '2026-03-15');
    expect(cells).toHaveLength(364);
    expect(cells[0]).toEqual({ date: '2025-03-17', count: 2, week: 0, day: 0 });
    expect(cells[363]).toEqual({ date: '2026-03-15', count: 5, week: 51, day: 6 });
    expect(cells.filter((c) => c.count > 0)).toHaveLength(2);
    // Across the end of February in a leap year.
    const leap = heatCells({ days: [] }, '2024-03-01');
    expect(leap[362].date).toBe('2024-02-29');
  });

  it.each([
    [0, 10, 0],
    [1, 10, 1],
    [3, 10, 2],
    [10, 10, 4],
    [1, 1, 4],
  ])('shades %i of %i at level %i', (count, max, level) => {
    expect(heatLevel(count, max)).toBe(level);
  });

  it('writes the local day', () => {
    expect(localDay(new Date(2026, 0, 5, 23, 59))).toBe('2026-01-05');
  });
});

describe('the chart texts', () => {
  it('names axis months as 1月 … 12月 and writes counts with thousands separators', () => {
    expect(['2026-01', '2026-10', '2025-12'].map(axisMonth)).toEqual(['1月', '10月', '12月']);
    expect([0, 999, 1268, 1234567].map(countText)).toEqual(['0', '999', '1,268', '1,234,567']);
  });
});

import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import type { Activity } from '../../api/types';
import { resetAppStore } from '../../store/appStore';
import { installFakeCore, type FakeCore } from '../../test/fakeInvoke';
import { mount, unmount } from '../../test/render';
import { ActivityCharts } from './ActivityCharts';
import { localDay } from './activityView';

let core: FakeCore;
beforeEach(() => {
  resetAppStore();
  core = installFakeCore();
});
afterEach(() => {
  unmount();
  core.uninstall();
});

const emptyMonths = () => Array.from({ length: 12 }, (_, i) => ({ month: `2026-${String(i + 1).padStart(2, '0')}`, by_type: {} }));

async function show(activity: Activity) {
  core.handlers.get_activity = () => activity;
  return mount(<ActivityCharts />);
}

describe('ActivityCharts', () => {
  it('asks for the local day and shows each count in an accessible label', async () => {
    const months = emptyMonths();
    months[2].by_type = { 见面: 2, 电话: 1 };
    const root = await show({
      months,
      days: [{ date: localDay(), count: 3 }],
      top_tags: [
        { tag: '朋友', count: 5 },
        { tag: '同事', count: 2 },
      ],
    });
    expect(core.calls.find((c) => c.name === 'get_activity')!.args).toEqual({ today: localDay() });
    const headings = [...root.querySelectorAll('h2')].map((h) => h.textContent);
    expect(headings).toEqual(['互动趋势', '标签分布', '活跃度']);
    expect(root.querySelector('[aria-label="每月互动"]')!.textContent).toContain('2026-03：见面 2，电话 1，共 3 次');
    const bars = [...root.querySelectorAll('[aria-label="标签分布"] [role="listitem"]')].map((g) => g.getAttribute('aria-label'));
    expect(bars).toEqual(['朋友：5 位联系人', '同事：2 位联系人']);
    const cells = root.querySelectorAll('.heat-cell');
    expect(cells).toHaveLength(364);
    expect(cells[363].getAttribute('aria-label')).toBe(`${localDay()}：3 次互动`);
    expect(cells[363].getAttribute('class')).toContain('level-4');
  });

  it('gives each empty chart a sentence instead of an empty frame', async () => {
    const root = await show({ months: emptyMonths(), days: [], top_tags: [] });
    const sentences = [...root.querySelectorAll('.chart-empty')].map((p) => p.textContent);
    expect(sentences).toHaveLength(3);
    expect(sentences[0]).toContain('过去 12 个月还没有互动记录');
    expect(root.querySelector('svg')).toBeNull();
  });
});

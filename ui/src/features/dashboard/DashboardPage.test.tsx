import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import type { DashboardStats, Interaction } from '../../api/types';
import { appStore, resetAppStore } from '../../store/appStore';
import { installFakeCore, type FakeCore } from '../../test/fakeInvoke';
import { mount, unmount } from '../../test/render';
import { DashboardPage } from './DashboardPage';
import { contactName } from './dashboardView';

let core: FakeCore;
beforeEach(() => {
  resetAppStore();
  core = installFakeCore();
});
afterEach(() => {
  unmount();
  core.uninstall();
});

const interaction = (id: string, contact_id: string, content: string, date: string): Interaction => ({
  id,
  contact_id,
  interaction_type: '电话',
  content,
  date,
});

const stats = (over: Partial<DashboardStats> = {}): DashboardStats => ({
  contact_count: 0,
  relation_count: 0,
  interaction_count: 0,
  recent_interactions: [],
  tag_stats: [],
  ...over,
});

async function show(dashboard: DashboardStats | null, contacts = [{ id: 'c1', name: '张三' }]) {
  core.handlers.get_dashboard = () => dashboard;
  core.handlers.get_contacts = () => contacts;
  return mount(<DashboardPage />);
}

describe('dashboard view helpers', () => {
  it('names unknown contacts 未知', () => {
    expect(contactName([], 'x')).toBe('未知');
  });
});

describe('DashboardPage', () => {
  it('starts its own loads and shows 加载中... while there is no record', async () => {
    const root = await show(null);
    expect(root.textContent).toBe('加载中...');
    expect(core.names().sort()).toEqual(['get_contacts', 'get_dashboard']);
  });

  it('shows the three counts as plain numbers, zeros included', async () => {
    const root = await show(stats({ contact_count: 12, relation_count: 0, interaction_count: 3 }));
    const cards = Array.from(root.querySelectorAll('.count-card')).map((c) => [
      c.querySelector('.count-card-label')?.textContent,
      c.querySelector('.count-card-value')?.textContent,
    ]);
    expect(cards).toEqual([
      ['联系人', '12'],
      ['关系数', '0'],
      ['互动数', '3'],
    ]);
    expect(root.querySelector('.page-title')?.textContent).toBe('仪表盘');
  });

  it('leaves out the tag section without tags and says 暂无互动记录 without interactions', async () => {
    const root = await show(stats());
    expect(root.textContent).not.toContain('标签统计');
    expect(root.textContent).toContain('最近互动');
    expect(root.textContent).toContain('暂无互动记录');
  });

  it('shows one chip per tag in the order received', async () => {
    const root = await show(
      stats({ tag_stats: [{ tag: 'VIP', count: 3 }, { tag: '同事', count: 1 }] }),
    );
    expect(root.textContent).toContain(' 标签统计');
    expect(Array.from(root.querySelectorAll('.chip')).map((c) => c.textContent)).toEqual([
      'VIP (3)',
      '同事 (1)',
    ]);
  });

  it('lists recent interactions with name, type, content only when present and the date', async () => {
    const root = await show(
      stats({
        recent_interactions: [
          interaction('i1', 'c1', '谈合作', '2024-05-01T08:00:00+00:00'),
          interaction('i2', 'gone', '', '2024-04-30'),
        ],
      }),
    );
    const rows = Array.from(root.querySelectorAll('.recent-row')).map((r) =>
      Array.from(r.querySelectorAll('span')).map((s) => s.textContent),
    );
    expect(rows).toEqual([
      ['张三', '电话', '— 谈合作', '2024-05-01'],
      ['未知', '电话', '2024-04-30'],
    ]);
  });

  it('keeps the previous figures until a new record arrives', async () => {
    appStore.setState({ dashboard: stats({ contact_count: 7 }) });
    core.handlers.get_dashboard = () => new Promise(() => {});
    const root = await mount(<DashboardPage />);
    expect(root.querySelector('.count-card-value')?.textContent).toBe('7');
  });
});

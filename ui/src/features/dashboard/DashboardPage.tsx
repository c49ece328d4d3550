import { useEffect } from 'preact/hooks';
import { Chip, Glyph, PageFrame, shownDate, type GlyphName } from '../../components';
import { useAppStore } from '../../store/useAppStore';
import type { DashboardStats } from '../../api/types';
import { countText } from './activityView';
import { ActivityCharts } from './ActivityCharts';
import { contactName } from './dashboardView';
import { RemindersSections } from '../reminders/RemindersSections';
import './dashboard.css';

interface CountCard {
  label: string;
  value: (d: DashboardStats) => number;
  icon: GlyphName;
  color: string;
}

const COUNT_CARDS: readonly CountCard[] = [
  { label: '联系人', value: (d) => d.contact_count, icon: 'people', color: '#007aff' },
  { label: '关系数', value: (d) => d.relation_count, icon: 'branch', color: '#5856d6' },
  { label: '互动数', value: (d) => d.interaction_count, icon: 'speechBubble', color: '#34c759' },
];

export function DashboardPage() {
  const dashboard = useAppStore((s) => s.dashboard);
  const contacts = useAppStore((s) => s.contacts);
  const loadDashboard = useAppStore((s) => s.loadDashboard);
  const loadContacts = useAppStore((s) => s.loadContacts);

  useEffect(() => {
    void loadDashboard({ asShown: true });
    void loadContacts({ asShown: true });
  }, [loadDashboard, loadContacts]);

  if (dashboard === null) return <div class="dashboard-loading">加载中...</div>;

  return (
    <PageFrame title="仪表盘" headerGap={20} scrolls>
      <div class="count-cards">
        {COUNT_CARDS.map((card) => (
          <div class="count-card" key={card.label}>
            <div class="count-card-label">
              <Glyph name={card.icon} size={20} color={card.color} />
              <span>{card.label}</span>
            </div>
            <div class="count-card-value">{countText(card.value(dashboard))}</div>
          </div>
        ))}
      </div>

      <ActivityCharts reloadKey={dashboard} />

      {dashboard.tag_stats.length > 0 && (
        <section class="dashboard-section">
          <h2 class="dashboard-heading">
            <Glyph name="tag" size={16} />
            <span> 标签统计</span>
          </h2>
          <div class="chip-row tag-stats">
            {dashboard.tag_stats.map((t) => (
              <Chip key={t.tag}>{`${t.tag} (${t.count})`}</Chip>
            ))}
          </div>
        </section>
      )}

      <RemindersSections />

      <h2 class="dashboard-heading">最近互动</h2>
      {dashboard.recent_interactions.length === 0 ? (
        <div class="dashboard-empty">暂无互动记录</div>
      ) : (
        <div class="recent-list">
          {dashboard.recent_interactions.map((it) => (
            <div class="recent-row" key={it.id}>
              <div class="recent-main">
                <span class="recent-name">{contactName(contacts, it.contact_id)}</span>
                <span class="recent-meta">{it.interaction_type}</span>
                {it.content !== '' && <span class="recent-meta">{`— ${it.content}`}</span>}
              </div>
              <span class="recent-date">{shownDate(it.date)}</span>
            </div>
          ))}
        </div>
      )}
    </PageFrame>
  );
}

import type { TagStat } from '../../api/types';
import { countText } from './activityView';

const ROW = 26;
const LABEL = 96;
const WIDTH = 480;

// "标签分布": the ten most used tags as horizontal bars, drawn as plain SVG.
export function TagBars({ tags }: { tags: readonly TagStat[] }) {
  if (tags.length === 0) return <p class="chart-empty">还没有联系人带标签，给联系人加上标签后这里会显示分布。</p>;
  const max = Math.max(...tags.map((t) => t.count));
  const span = WIDTH - LABEL - 40;
  return (
    // biome-ignore lint/a11y/useSemanticElements: SVG has no list elements; the roles name the bars for a screen reader.
    <svg class="tag-bars" viewBox={`0 0 ${WIDTH} ${tags.length * ROW}`} role="list" aria-label="标签分布">
      {tags.map((t, i) => {
        const label = `${t.tag}：${countText(t.count)} 位联系人`;
        const w = Math.max(2, (t.count / max) * span);
        return (
          // biome-ignore lint/a11y/noInteractiveElementToNoninteractiveRole: SVG has no list elements; the roles name the bars for a screen reader.
          // biome-ignore lint/a11y/useSemanticElements: SVG has no list elements; the roles name the bars for a screen reader.
          <g key={t.tag} role="listitem" aria-label={label} transform={`translate(0 ${i * ROW})`}>
            <title>{label}</title>
            <text class="tag-bar-name" x={LABEL - 8} y={ROW / 2} text-anchor="end" dominant-baseline="central">
              {t.tag.length > 8 ? `${Array.from(t.tag).slice(0, 7).join('')}…` : t.tag}
            </text>
            <rect class="tag-bar" x={LABEL} y={4} width={w} height={ROW - 8} rx={3} />
            <text class="tag-bar-count" x={LABEL + w + 6} y={ROW / 2} dominant-baseline="central">
              {countText(t.count)}
            </text>
          </g>
        );
      })}
    </svg>
  );
}

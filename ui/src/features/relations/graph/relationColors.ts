import { RELATION_TYPES } from '../relationForm';

// One colour per relation type, readable on both themes' backgrounds.
const COLORS: Record<(typeof RELATION_TYPES)[number], string> = {
  朋友: '#0a84ff',
  同事: '#5e5ce6',
  家人: '#ff453a',
  客户: '#ff9f0a',
  合作伙伴: '#30d158',
  同学: '#40c8e0',
  其他: '#8e8e93',
};

// Types typed in by other means have no colour of their own: drawn as 其他.
export function relationColor(type: string): string {
  return (COLORS as Record<string, string>)[type] ?? COLORS.其他;
}

export const LEGEND: readonly { type: string; color: string }[] = RELATION_TYPES.map((type) => ({
  type,
  color: COLORS[type],
}));

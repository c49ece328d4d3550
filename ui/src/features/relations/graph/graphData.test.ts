import { describe, expect, it } from 'vitest';
import type { GraphData } from '../../../api/types';
import { runForceLayout } from './forceLayout';
import { layoutInput, storedPositions } from './graphData';
import { LEGEND, relationColor } from './relationColors';

const data: GraphData = {
  nodes: ['a', 'b', 'c'].map((id) => ({ id, name: id, avatar_color: '#000', hops: null })),
  edges: [
    { id: 'r1', from: 'a', to: 'b', relation_type: '朋友' },
    { id: 'r2', from: 'b', to: 'c', relation_type: '家人' },
    { id: 'r3', from: 'c', to: 'c', relation_type: '其他' },
  ],
  isolated: 2,
};

describe('whole map data', () => {
  it('uses stored positions only when they cover every node', () => {
    const all = [
      { id: 'a', x: 1, y: 2 },
      { id: 'b', x: 3, y: 4 },
      { id: 'c', x: 5, y: 6 },
    ];
    expect(storedPositions(data, all)?.get('b')).toEqual({ x: 3, y: 4 });
    expect(storedPositions(data, all.slice(1))).toBeNull();
    expect(storedPositions(data, [])).toBeNull();
  });

  it('lays out every node at a finite point, linked nodes nearer than the rest', () => {
    const input = layoutInput(data);
    expect(input.links).toEqual([
      [0, 1],
      [1, 2],
      [2, 2],
    ]);
    const shares: number[] = [];
    const positions = runForceLayout(input, (s) => shares.push(s));
    expect(positions.map((p) => p.id)).toEqual(['a', 'b', 'c']);
    for (const p of positions) expect(Number.isFinite(p.x) && Number.isFinite(p.y)).toBe(true);
    expect(shares.at(-1)).toBe(1);
    const d = (i: number, j: number) => Math.hypot(positions[i].x - positions[j].x, positions[i].y - positions[j].y);
    expect(d(0, 1)).toBeLessThan(d(0, 2));
  });

  it('colours the seven types apart and unknown ones as 其他', () => {
    expect(LEGEND.map((l) => l.type)).toEqual(['朋友', '同事', '家人', '客户', '合作伙伴', '同学', '其他']);
    expect(new Set(LEGEND.map((l) => l.color)).size).toBe(7);
    expect(relationColor('自定义')).toBe(relationColor('其他'));
  });
});

import { describe, expect, it } from 'vitest';
import type { GraphNode } from '../../../api/types';
import { concentricPositions } from './egoLayout';

const node = (id: string, hops: number | null): GraphNode => ({ id, name: id, avatar_color: '#000', hops });
const distance = (p: { x: number; y: number }) => Math.hypot(p.x, p.y);

describe('concentricPositions', () => {
  it('puts the centre in the middle and each hop on its own wider ring', () => {
    const nodes = [node('c', 0), node('a', 1), node('b', 1), node('d', 2), node('e', 2), node('f', 2)];
    const at = concentricPositions(nodes);
    expect(at.get('c')).toEqual({ x: 0, y: 0 });
    const r1 = distance(at.get('a')!);
    expect(distance(at.get('b')!)).toBeCloseTo(r1);
    const r2 = distance(at.get('d')!);
    expect(r2).toBeGreaterThan(r1 + 100);
    for (const id of ['e', 'f']) expect(distance(at.get(id)!)).toBeCloseTo(r2);
  });

  it('widens a crowded ring so its nodes stand apart', () => {
    const nodes = [node('c', 0), ...Array.from({ length: 200 }, (_, i) => node(`n${i}`, 1))];
    const at = concentricPositions(nodes);
    const p0 = at.get('n0')!;
    const p1 = at.get('n1')!;
    expect(Math.hypot(p0.x - p1.x, p0.y - p1.y)).toBeGreaterThanOrEqual(63);
    expect(at.size).toBe(201);
  });
});

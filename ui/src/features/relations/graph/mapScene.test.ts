import { describe, expect, it } from 'vitest';
import type { GraphEdge, GraphNode } from '../../../api/types';
import { buildScene, neighbourhood } from './mapScene';
import { relationColor } from './relationColors';

const node = (id: string, color: string): GraphNode => ({ id, name: `${id}名`, avatar_color: color, hops: null });
const edge = (id: string, from: string, to: string, relation_type: string): GraphEdge => ({ id, from, to, relation_type });

describe('large map scene', () => {
  const nodes = [node('a', '#111'), node('b', '#222'), node('c', '#111'), node('d', '#333')];
  const edges = [
    edge('1', 'a', 'b', '朋友'),
    edge('2', 'c', 'a', '家人'),
    edge('3', 'a', 'a', '朋友'),
    edge('4', 'a', 'gone', '朋友'),
    edge('5', 'b', 'c', '自定义'),
  ];
  const positions = new Map([
    ['a', { x: -10, y: 5 }],
    ['b', { x: 30, y: -20 }],
    ['c', { x: 0, y: 0 }],
  ]);
  const scene = buildScene(nodes, edges, positions);

  it('keeps edges between two drawn nodes only, self-relations left out', () => {
    expect(Array.from(scene.from, (i) => scene.ids[i])).toEqual(['a', 'c', 'b']);
    expect(Array.from(scene.to, (i) => scene.ids[i])).toEqual(['b', 'a', 'c']);
  });

  it('groups colours: one per avatar colour, one per relation colour, unknown types as 其他', () => {
    expect(scene.nodeColors).toEqual(['#111', '#222', '#333']);
    expect(Array.from(scene.nodeColor)).toEqual([0, 1, 0, 2]);
    expect(Array.from(scene.edgeColor, (c) => scene.edgeColors[c])).toEqual([relationColor('朋友'), relationColor('家人'), relationColor('其他')]);
  });

  it("lists each node's edges, and a node with its neighbours", () => {
    expect(neighbourhood(scene, 0).map((i) => scene.ids[i]).sort()).toEqual(['a', 'b', 'c']);
    expect(neighbourhood(scene, 3)).toEqual([3]);
  });

  it('places a node without a position at the origin and bounds the rest', () => {
    expect([scene.xs[3], scene.ys[3]]).toEqual([0, 0]);
    expect(scene.bounds).toEqual({ minX: -10, minY: -20, maxX: 30, maxY: 5 });
    expect(scene.initials).toEqual(['a', 'b', 'c', 'd']);
  });
});

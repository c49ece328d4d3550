import type { GraphEdge, GraphNode } from '../../../api/types';
import { initialOf } from '../../../components/Avatar';
import type { Point } from './egoLayout';
import type { Rect } from './mapView';
import { relationColor } from './relationColors';

// The large map as flat arrays, built once per graph: a frame walks numbers
// and indexes, never objects or strings looked up by id.
export interface MapScene {
  ids: string[];
  names: string[];
  initials: string[];
  xs: Float64Array;
  ys: Float64Array;
  // Each node's avatar colour, as an index into nodeColors.
  nodeColor: Uint16Array;
  nodeColors: string[];
  // Edges that join two nodes of the map, self-relations left out.
  from: Uint32Array;
  to: Uint32Array;
  // Each edge's relation colour, as an index into edgeColors.
  edgeColor: Uint8Array;
  edgeColors: string[];
  // The edges at each node: edgesAt[edgeStart[i] .. edgeStart[i + 1]).
  edgeStart: Uint32Array;
  edgesAt: Uint32Array;
  index: ReadonlyMap<string, number>;
  bounds: Rect;
}

function palette<T>(key: (item: T) => string) {
  const colors: string[] = [];
  const seen = new Map<string, number>();
  return {
    colors,
    of(item: T): number {
      const k = key(item);
      let i = seen.get(k);
      if (i === undefined) {
        i = colors.length;
        seen.set(k, i);
        colors.push(k);
      }
      return i;
    },
  };
}

export function buildScene(nodes: readonly GraphNode[], edges: readonly GraphEdge[], positions: ReadonlyMap<string, Point>): MapScene {
  const n = nodes.length;
  const xs = new Float64Array(n);
  const ys = new Float64Array(n);
  const nodeColor = new Uint16Array(n);
  const nodePalette = palette<GraphNode>((node) => node.avatar_color);
  const index = new Map<string, number>();
  const bounds: Rect = { minX: Infinity, minY: Infinity, maxX: -Infinity, maxY: -Infinity };
  nodes.forEach((node, i) => {
    const p = positions.get(node.id);
    const x = p?.x ?? 0;
    const y = p?.y ?? 0;
    xs[i] = x;
    ys[i] = y;
    nodeColor[i] = nodePalette.of(node);
    index.set(node.id, i);
    if (x < bounds.minX) bounds.minX = x;
    if (x > bounds.maxX) bounds.maxX = x;
    if (y < bounds.minY) bounds.minY = y;
    if (y > bounds.maxY) bounds.maxY = y;
  });
  if (n === 0) Object.assign(bounds, { minX: 0, minY: 0, maxX: 0, maxY: 0 });

  const from: number[] = [];
  const to: number[] = [];
  const colorOf: number[] = [];
  const edgePalette = palette<GraphEdge>((edge) => relationColor(edge.relation_type));
  const degree = new Uint32Array(n + 1);
  for (const edge of edges) {
    const a = index.get(edge.from);
    const b = index.get(edge.to);
    if (a === undefined || b === undefined || a === b) continue;
    from.push(a);
    to.push(b);
    colorOf.push(edgePalette.of(edge));
    degree[a]++;
    degree[b]++;
  }
  const edgeStart = new Uint32Array(n + 1);
  for (let i = 0; i < n; i++) edgeStart[i + 1] = edgeStart[i] + degree[i];
  const fill = edgeStart.slice(0, n);
  const edgesAt = new Uint32Array(edgeStart[n]);
  for (let e = 0; e < from.length; e++) {
    edgesAt[fill[from[e]]++] = e;
    edgesAt[fill[to[e]]++] = e;
  }
  return {
    ids: nodes.map((node) => node.id),
    names: nodes.map((node) => node.name),
    initials: nodes.map((node) => initialOf(node.name)),
    xs,
    ys,
    nodeColor,
    nodeColors: nodePalette.colors,
    from: Uint32Array.from(from),
    to: Uint32Array.from(to),
    edgeColor: Uint8Array.from(colorOf),
    edgeColors: edgePalette.colors,
    edgeStart,
    edgesAt,
    index,
    bounds,
  };
}

// The node and its neighbours: what a hovered node keeps lit.
export function neighbourhood(scene: MapScene, node: number): number[] {
  const out = [node];
  for (let k = scene.edgeStart[node]; k < scene.edgeStart[node + 1]; k++) {
    const e = scene.edgesAt[k];
    out.push(scene.from[e] === node ? scene.to[e] : scene.from[e]);
  }
  return out;
}

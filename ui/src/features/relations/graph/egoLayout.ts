import type { GraphNode } from '../../../api/types';

export interface Point {
  x: number;
  y: number;
}

const RING = 140; // distance between rings
const GAP = 64; // least distance between neighbours on a ring

// Concentric rings around the centred contact, one ring per hop, each wide
// enough that its nodes stand GAP apart. Nodes keep the reply's order (by
// name within a ring), so the same network always looks the same.
export function concentricPositions(nodes: readonly GraphNode[]): Map<string, Point> {
  const rings = new Map<number, GraphNode[]>();
  for (const n of nodes) {
    const hops = n.hops ?? 0;
    const ring = rings.get(hops);
    if (ring) ring.push(n);
    else rings.set(hops, [n]);
  }
  const out = new Map<string, Point>();
  let radius = 0;
  for (const hops of [...rings.keys()].sort((a, b) => a - b)) {
    const ring = rings.get(hops)!;
    if (hops === 0 && ring.length === 1) {
      out.set(ring[0].id, { x: 0, y: 0 });
      continue;
    }
    radius = Math.max(radius + RING, (ring.length * GAP) / (2 * Math.PI));
    // Each ring starts a little further round, so spokes do not line up.
    const offset = -Math.PI / 2 + hops * 0.35;
    ring.forEach((n, i) => {
      const angle = offset + (2 * Math.PI * i) / ring.length;
      out.set(n.id, { x: radius * Math.cos(angle), y: radius * Math.sin(angle) });
    });
  }
  return out;
}

import { describe, expect, it } from 'vitest';
import { buildHitGrid, nearestNode } from './hitGrid';

// Compared with looking at every node: the grid must find the same one.
function bruteNearest(xs: number[], ys: number[], x: number, y: number, radius: number): number {
  let best = -1;
  let bestDistance = radius * radius;
  xs.forEach((nx, i) => {
    const d = (nx - x) ** 2 + (ys[i] - y) ** 2;
    if (d <= bestDistance) {
      best = i;
      bestDistance = d;
    }
  });
  return best;
}

describe('hit grid', () => {
  const xs = [0, 10, 100, -50, 100];
  const ys = [0, 0, 100, 40, 100];
  const grid = buildHitGrid(xs, ys, 16);

  it.each([
    ['on a node', 0, 0, 5, 0],
    ['nearer the second of two close nodes', 7, 1, 8, 1],
    ['out of reach of every node', 40, -40, 8, -1],
    ['across a cell boundary', -47, 36, 6, 3],
    ['two nodes on one spot: the one drawn last', 100, 100, 4, 4],
    ['far outside the grid', 5000, 5000, 10, -1],
  ])('%s', (_, x, y, radius, want) => {
    expect(nearestNode(grid, x, y, radius)).toBe(want);
  });

  it('agrees with a search of every node on a random map', () => {
    let seed = 3;
    const rand = () => {
      seed = (seed * 16807) % 2147483647;
      return (seed / 2147483647) * 2000 - 1000;
    };
    const rx = Array.from({ length: 3000 }, rand);
    const ry = Array.from({ length: 3000 }, rand);
    const big = buildHitGrid(rx, ry, 64);
    for (let k = 0; k < 500; k++) {
      const x = rand();
      const y = rand();
      expect(nearestNode(big, x, y, 30)).toBe(bruteNearest(rx, ry, x, y, 30));
    }
  });

  it('keeps the cell count near the node count on a map spread very wide', () => {
    const wide = buildHitGrid([0, 1e7, -1e7], [0, 1e7, 5], 64);
    expect(wide.cols * wide.rows).toBeLessThanOrEqual(4 * 3 + 16);
    expect(nearestNode(wide, 1e7 - 3, 1e7, 16)).toBe(1);
  });

  it('answers on an empty map', () => {
    expect(nearestNode(buildHitGrid([], [], 64), 0, 0, 100)).toBe(-1);
  });
});

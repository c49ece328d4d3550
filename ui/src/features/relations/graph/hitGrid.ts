// A uniform grid over the nodes' positions, so finding the node under the
// pointer looks at a few cells rather than every node.
export interface HitGrid {
  originX: number;
  originY: number;
  cell: number;
  cols: number;
  rows: number;
  // The nodes of cell c: items[start[c] .. start[c + 1]).
  start: Uint32Array;
  items: Uint32Array;
  xs: ArrayLike<number>;
  ys: ArrayLike<number>;
}

// `cell` is the wanted cell size; a map spread very wide gets larger cells so
// the grid never holds many more cells than nodes.
export function buildHitGrid(xs: ArrayLike<number>, ys: ArrayLike<number>, cell: number): HitGrid {
  const n = xs.length;
  let minX = Infinity;
  let minY = Infinity;
  let maxX = -Infinity;
  let maxY = -Infinity;
  for (let i = 0; i < n; i++) {
    minX = Math.min(minX, xs[i]);
    maxX = Math.max(maxX, xs[i]);
    minY = Math.min(minY, ys[i]);
    maxY = Math.max(maxY, ys[i]);
  }
  if (n === 0) minX = minY = maxX = maxY = 0;
  const width = maxX - minX;
  const height = maxY - minY;
  const most = 4 * n + 16;
  let size = Math.max(cell, 1e-9);
  while ((Math.floor(width / size) + 1) * (Math.floor(height / size) + 1) > most) size *= 2;
  const cols = Math.floor(width / size) + 1;
  const rows = Math.floor(height / size) + 1;
  const cellOf = new Uint32Array(n);
  const start = new Uint32Array(cols * rows + 1);
  for (let i = 0; i < n; i++) {
    const c = Math.floor((ys[i] - minY) / size) * cols + Math.floor((xs[i] - minX) / size);
    cellOf[i] = c;
    start[c + 1]++;
  }
  for (let c = 0; c < cols * rows; c++) start[c + 1] += start[c];
  const fill = start.slice(0, cols * rows);
  const items = new Uint32Array(n);
  for (let i = 0; i < n; i++) items[fill[cellOf[i]]++] = i;
  return { originX: minX, originY: minY, cell: size, cols, rows, start, items, xs, ys };
}

// The node nearest (x, y) within `radius`, or -1. Ties go to the node listed
// later, which is drawn on top.
export function nearestNode(grid: HitGrid, x: number, y: number, radius: number): number {
  const c0 = Math.max(0, Math.floor((x - radius - grid.originX) / grid.cell));
  const c1 = Math.min(grid.cols - 1, Math.floor((x + radius - grid.originX) / grid.cell));
  const r0 = Math.max(0, Math.floor((y - radius - grid.originY) / grid.cell));
  const r1 = Math.min(grid.rows - 1, Math.floor((y + radius - grid.originY) / grid.cell));
  let best = -1;
  let bestDistance = radius * radius;
  for (let r = r0; r <= r1; r++) {
    for (let c = c0; c <= c1; c++) {
      const cell = r * grid.cols + c;
      for (let k = grid.start[cell]; k < grid.start[cell + 1]; k++) {
        const i = grid.items[k];
        const dx = grid.xs[i] - x;
        const dy = grid.ys[i] - y;
        const d = dx * dx + dy * dy;
        if (d < bestDistance || (d === bestDistance && i > best)) {
          best = i;
          bestDistance = d;
        }
      }
    }
  }
  return best;
}

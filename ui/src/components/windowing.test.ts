import { describe, expect, it } from 'vitest';
import { listHeight, rowOffsets, spacers, visibleRange } from './windowing';

const GAP = 8;
// Rows of 64 px with a gap of 8: row i spans [72 i, 72 i + 64).
const uniform = (n: number) => rowOffsets(n, () => 64, GAP);

describe('windowed list layout', () => {
  it('places rows one gap apart and ends without a trailing gap', () => {
    const offsets = rowOffsets(3, (i) => [64, 86, 64][i], GAP);
    expect(Array.from(offsets)).toEqual([0, 72, 166, 238]);
    expect(listHeight(offsets, GAP)).toBe(230);
    expect(listHeight(rowOffsets(0, () => 64, GAP), GAP)).toBe(0);
  });

  it.each([
    ['the top of the list', 0, 300, 0, { start: 0, end: 5 }],
    ['a row cut by the top edge stays', 100, 300, 0, { start: 1, end: 6 }],
    ['a row ending at the top edge is left out', 72, 72, 0, { start: 1, end: 2 }],
    ['overscan widens both ends', 720, 144, 72, { start: 9, end: 13 }],
    ['the bottom of the list', 72 * 98, 2000, 0, { start: 98, end: 100 }],
    ['scrolled past the end still shows the last row', 1e6, 300, 0, { start: 99, end: 100 }],
  ])('%s', (_case, scrollTop, viewport, overscan, range) => {
    expect(visibleRange(uniform(100), scrollTop, viewport, overscan)).toEqual(range);
  });

  it('shows nothing for an empty list', () => {
    expect(visibleRange(uniform(0), 0, 500, 100)).toEqual({ start: 0, end: 0 });
    expect(spacers(uniform(0), GAP, 0, 0)).toEqual({ before: 0, after: 0 });
  });

  it('keeps the total height whatever part is rendered', () => {
    const offsets = rowOffsets(50, (i) => (i % 3 === 0 ? 86 : 64), GAP);
    const total = listHeight(offsets, GAP);
    for (const [start, end] of [
      [0, 50],
      [0, 10],
      [10, 20],
      [40, 50],
    ]) {
      const { before, after } = spacers(offsets, GAP, start, end);
      let rendered = 0;
      for (let i = start; i < end; i++) rendered += (offsets[i + 1] - offsets[i] - GAP) + (i < 49 ? GAP : 0);
      expect(before + rendered + after).toBe(total);
    }
  });
});

import { describe, expect, it } from 'vitest';
import { placeLabels, type LabelBox } from './labelPlacement';

const box = (x: number, y: number, width = 40, height = 12): LabelBox => ({ x, y, width, height });
const overlap = (a: LabelBox, b: LabelBox) =>
  a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;

describe('placeLabels', () => {
  it('keeps the first of two that overlap and every one that stands alone', () => {
    expect(placeLabels([box(0, 0), box(20, 5), box(100, 0), box(0, 20)])).toEqual([0, 2, 3]);
  });

  it('never keeps two that overlap, across cells, among many', () => {
    const boxes = Array.from({ length: 2000 }, (_, i) => box((i * 37) % 900, (i * 53) % 700, 30 + (i % 50), 12));
    const kept = placeLabels(boxes).map((i) => boxes[i]);
    expect(kept.length).toBeGreaterThan(100);
    for (let a = 0; a < kept.length; a++)
      for (let b = a + 1; b < kept.length; b++) expect(overlap(kept[a], kept[b])).toBe(false);
  });
});

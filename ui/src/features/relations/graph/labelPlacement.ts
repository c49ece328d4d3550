// Which names the whole map writes: in the order given (the caller puts the
// ones that matter first), a name is written only where it covers none
// written before it, so no two are ever drawn over each other.

export interface LabelBox {
  x: number; // left
  y: number; // top
  width: number;
  height: number;
}

// Boxes are looked up in a grid of cells this many pixels wide.
const CELL = 64;

export function placeLabels(boxes: readonly LabelBox[]): number[] {
  const cells = new Map<number, number[]>();
  const key = (cx: number, cy: number) => cx * 100_003 + cy;
  const kept: number[] = [];
  const overlaps = (a: LabelBox, b: LabelBox) =>
    a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
  for (let i = 0; i < boxes.length; i++) {
    const box = boxes[i];
    const x0 = Math.floor(box.x / CELL);
    const x1 = Math.floor((box.x + box.width) / CELL);
    const y0 = Math.floor(box.y / CELL);
    const y1 = Math.floor((box.y + box.height) / CELL);
    let free = true;
    for (let cx = x0; cx <= x1 && free; cx++)
      for (let cy = y0; cy <= y1 && free; cy++)
        for (const j of cells.get(key(cx, cy)) ?? []) {
          if (overlaps(box, boxes[j])) {
            free = false;
            break;
          }
        }
    if (!free) continue;
    kept.push(i);
    for (let cx = x0; cx <= x1; cx++)
      for (let cy = y0; cy <= y1; cy++) {
        const list = cells.get(key(cx, cy));
        if (list) list.push(i);
        else cells.set(key(cx, cy), [i]);
      }
  }
  return kept;
}

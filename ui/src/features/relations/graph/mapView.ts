// The large map's view: where the world (layout coordinates) lands on the
// canvas, screen = world * zoom + (x, y). Pure arithmetic, shared by the
// drawing, the pointer handling and the hit-testing.

export interface MapView {
  zoom: number;
  x: number;
  y: number;
}

export interface Rect {
  minX: number;
  minY: number;
  maxX: number;
  maxY: number;
}

export const MIN_ZOOM = 0.02;
export const MAX_ZOOM = 4;

export function toWorld(view: MapView, sx: number, sy: number): { x: number; y: number } {
  return { x: (sx - view.x) / view.zoom, y: (sy - view.y) / view.zoom };
}

export function toScreen(view: MapView, wx: number, wy: number): { x: number; y: number } {
  return { x: wx * view.zoom + view.x, y: wy * view.zoom + view.y };
}

// Zooms by `factor` keeping the world point under (sx, sy) where it is.
export function zoomAt(view: MapView, factor: number, sx: number, sy: number): MapView {
  const zoom = Math.min(MAX_ZOOM, Math.max(MIN_ZOOM, view.zoom * factor));
  const k = zoom / view.zoom;
  return { zoom, x: sx - (sx - view.x) * k, y: sy - (sy - view.y) * k };
}

// The world rectangle a canvas of width x height shows, widened by `margin`
// screen pixels on every side.
export function visibleRect(view: MapView, width: number, height: number, margin = 0): Rect {
  return {
    minX: (-margin - view.x) / view.zoom,
    minY: (-margin - view.y) / view.zoom,
    maxX: (width + margin - view.x) / view.zoom,
    maxY: (height + margin - view.y) / view.zoom,
  };
}

export function contains(outer: Rect, inner: Rect): boolean {
  return inner.minX >= outer.minX && inner.minY >= outer.minY && inner.maxX <= outer.maxX && inner.maxY <= outer.maxY;
}

export function pointIn(rect: Rect, x: number, y: number, pad = 0): boolean {
  return x >= rect.minX - pad && x <= rect.maxX + pad && y >= rect.minY - pad && y <= rect.maxY + pad;
}

// Whether the segment may cross the rectangle: its bounding box meets it.
// A few long diagonals near a corner are drawn for nothing; no edge in view
// is ever left out.
export function segmentMeets(rect: Rect, ax: number, ay: number, bx: number, by: number): boolean {
  return (
    Math.max(ax, bx) >= rect.minX && Math.min(ax, bx) <= rect.maxX && Math.max(ay, by) >= rect.minY && Math.min(ay, by) <= rect.maxY
  );
}

// The view that shows `bounds` whole inside width x height less `padding`,
// centred, never closer than `closest`.
export function fitRect(bounds: Rect, width: number, height: number, padding: number, closest: number): MapView {
  const w = Math.max(1, bounds.maxX - bounds.minX);
  const h = Math.max(1, bounds.maxY - bounds.minY);
  const zoom = Math.max(MIN_ZOOM, Math.min(closest, (width - 2 * padding) / w, (height - 2 * padding) / h));
  const cx = (bounds.minX + bounds.maxX) / 2;
  const cy = (bounds.minY + bounds.maxY) / 2;
  return { zoom, x: width / 2 - cx * zoom, y: height / 2 - cy * zoom };
}

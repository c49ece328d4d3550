import type { GraphTheme } from './graphStyle';
import { paintMap } from './mapPainter';
import type { MapScene } from './mapScene';
import { contains, type MapView, visibleRect } from './mapView';

// A wide window's layer stays within a few tens of megabytes.
const MAX_MARGIN = 1024;

// The map drawn once onto an offscreen canvas larger than the view by half
// the view on every side (at most MAX_MARGIN). Panning then only copies it at
// an offset, and a zoom in progress scales it, until the view leaves it or the
// zoom settles: drawing thousands of edges every frame is beyond a canvas
// without a GPU.
export class MapLayer {
  readonly canvas: HTMLCanvasElement = document.createElement('canvas');
  // Opaque: a copy of it replaces pixels rather than blending them.
  private readonly ctx = this.canvas.getContext('2d', { alpha: false });
  // The view the layer was drawn through, in the layer's own pixels; null
  // until drawn or once stale.
  private drawnAt: MapView | null = null;
  private width = 0;
  private height = 0;

  invalidate(): void {
    this.drawnAt = null;
  }

  // Whether the layer holds everything a width x height canvas shows through `view`, at its zoom.
  covers(view: MapView, width: number, height: number): boolean {
    const at = this.drawnAt;
    if (!at || at.zoom !== view.zoom) return false;
    return contains(visibleRect(at, this.width, this.height), visibleRect(view, width, height));
  }

  // Whether it has anything to show while a zoom is under way.
  get drawn(): boolean {
    return this.drawnAt !== null;
  }

  render(scene: MapScene, view: MapView, width: number, height: number, theme: GraphTheme): void {
    const margin = Math.min(MAX_MARGIN, Math.ceil(Math.max(width, height) / 2));
    const w = width + 2 * margin;
    const h = height + 2 * margin;
    if (this.canvas.width !== w || this.canvas.height !== h) {
      this.canvas.width = w;
      this.canvas.height = h;
    }
    this.width = w;
    this.height = h;
    const ctx = this.ctx;
    if (!ctx) return;
    const at = { zoom: view.zoom, x: view.x + margin, y: view.y + margin };
    ctx.setTransform(1, 0, 0, 1, 0, 0);
    paintMap(ctx, scene, at, w, h, theme);
    this.drawnAt = at;
  }

  // Copies the layer onto `ctx` where `view` puts it: at whole pixels when
  // the zoom is the layer's own (no resampling), scaled while a zoom is under
  // way. What it leaves uncovered, and what shows through at `alpha` below 1,
  // is the caller's to fill.
  blit(ctx: CanvasRenderingContext2D, view: MapView, alpha: number): void {
    const at = this.drawnAt;
    if (!at) return;
    const k = view.zoom / at.zoom;
    const dx = view.x - at.x * k;
    const dy = view.y - at.y * k;
    ctx.globalAlpha = alpha;
    if (k === 1) {
      ctx.setTransform(1, 0, 0, 1, 0, 0);
      ctx.drawImage(this.canvas, Math.round(dx), Math.round(dy));
    } else {
      ctx.setTransform(k, 0, 0, k, dx, dy);
      ctx.drawImage(this.canvas, 0, 0);
      ctx.setTransform(1, 0, 0, 1, 0, 0);
    }
    ctx.globalAlpha = 1;
  }
}

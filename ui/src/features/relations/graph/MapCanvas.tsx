import { useEffect, useMemo, useRef } from 'preact/hooks';
import type { GraphEdge, GraphNode } from '../../../api/types';
import type { Point } from './egoLayout';
import type { GraphProbe } from './GraphCanvas';
import { NAME_GAP, NAME_SIZE, NODE_SIZE, readTheme } from './graphStyle';
import { buildHitGrid, nearestNode } from './hitGrid';
import { MapLayer } from './mapLayer';
import { paintLit } from './mapPainter';
import { buildScene, type MapScene } from './mapScene';
import { fitRect, type MapView, toScreen, toWorld, zoomAt } from './mapView';
import { CLICK_WAIT_MS } from './clickWait';

interface MapCanvasProps {
  nodes: readonly GraphNode[];
  edges: readonly GraphEdge[];
  positions: ReadonlyMap<string, Point>;
  onSelect?: (id: string) => void;
  onOpen?: (id: string) => void;
  // Called once the map is first on screen.
  onDrawn?: () => void;
}

// A press that moves further than this is a drag, not a click.
const CLICK_SLOP_PX = 4;
// After the last wheel step, the zoom counts as settled and the map is drawn
// afresh at it; until then the drawn layer is scaled.
const ZOOM_SETTLE_MS = 150;

function fitScene(scene: MapScene, width: number, height: number): MapView {
  const half = (NODE_SIZE * 1.4) / 2;
  const b = scene.bounds;
  // Room for the name under the lowest node.
  const bounds = { minX: b.minX - half, minY: b.minY - half, maxX: b.maxX + half, maxY: b.maxY + half + NAME_GAP + NAME_SIZE * 1.5 };
  return fitRect(bounds, width, height, 40, 1.5);
}

// Wheel steps in pixels, whatever unit the event came in.
function wheelPixels(event: WheelEvent): number {
  return event.deltaMode === 1 ? event.deltaY * 33 : event.deltaMode === 2 ? event.deltaY * 600 : event.deltaY;
}

// The whole map when it is large: our own drawing on one canvas (see
// mapPainter, mapLayer), where cytoscape would spend seconds on the elements
// and their styles. Same looks and gestures as the small graph's.
export function MapCanvas({ nodes, edges, positions, onSelect, onOpen, onDrawn }: MapCanvasProps) {
  const box = useRef<HTMLDivElement>(null);
  const canvasRef = useRef<HTMLCanvasElement>(null);
  const scene = useMemo(() => buildScene(nodes, edges, positions), [nodes, edges, positions]);
  const grid = useMemo(() => buildHitGrid(scene.xs, scene.ys, NODE_SIZE * 2), [scene]);
  const handlers = useRef({ onSelect, onOpen, onDrawn });
  handlers.current = { onSelect, onOpen, onDrawn };
  const fit = useRef<() => void>(() => {});

  useEffect(() => {
    const container = box.current!;
    const canvas = canvasRef.current!;
    // Opaque, over the stage's own colour: the window copies it rather than blends it.
    const ctx = canvas.getContext('2d', { alpha: false });
    const layer = new MapLayer();
    let theme = readTheme(container);
    let width = container.clientWidth;
    let height = container.clientHeight;
    let view = fitScene(scene, width, height);
    let hovered = -1;
    let zoomingUntil = 0;
    let frame = 0;
    let settle = 0;
    let drawn = false;

    const draw = () => {
      frame = 0;
      // A canvas of no size cannot be copied; the size to come draws again.
      if (!ctx || width === 0 || height === 0) return;
      // One canvas pixel per CSS pixel, as the large cytoscape map had: a
      // HiDPI screen's ratio would multiply every copy of the layer.
      if (canvas.width !== width || canvas.height !== height) {
        canvas.width = width;
        canvas.height = height;
      }
      let covered = layer.covers(view, width, height);
      if (!covered && !(layer.drawn && performance.now() < zoomingUntil)) {
        layer.render(scene, view, width, height, theme);
        covered = true;
      }
      ctx.setTransform(1, 0, 0, 1, 0, 0);
      // Panning, the common frame, is one copy of the layer and nothing else.
      if (!covered || hovered >= 0) {
        ctx.fillStyle = theme.stage;
        ctx.fillRect(0, 0, width, height);
      }
      if (hovered < 0) layer.blit(ctx, view, 1);
      else {
        layer.blit(ctx, view, theme.dimmed);
        paintLit(ctx, scene, view, width, height, hovered, theme);
      }
      if (!drawn) {
        drawn = true;
        handlers.current.onDrawn?.();
      }
    };
    const redraw = () => {
      if (frame === 0) frame = requestAnimationFrame(draw);
    };
    const moveTo = (next: MapView) => {
      view = next;
      redraw();
    };
    fit.current = () => moveTo(fitScene(scene, width, height));

    const local = (event: MouseEvent | Touch) => {
      const r = canvas.getBoundingClientRect();
      return { x: event.clientX - r.left, y: event.clientY - r.top };
    };
    const nodeAt = (sx: number, sy: number) => {
      const p = toWorld(view, sx, sy);
      // Tiny avatars still take a pointer a few pixels off.
      return nearestNode(grid, p.x, p.y, Math.max(NODE_SIZE / 2, 4 / view.zoom));
    };
    const hover = (node: number) => {
      if (node === hovered) return;
      hovered = node;
      canvas.style.cursor = node < 0 ? '' : 'pointer';
      redraw();
    };

    // Dragging pans; the moves are followed on the window so a drag may leave the canvas.
    let drag: { x: number; y: number; travel: number } | null = null;
    let dragged = false;
    const onDragMove = (event: MouseEvent) => {
      if (!drag) return;
      const dx = event.clientX - drag.x;
      const dy = event.clientY - drag.y;
      drag = { x: event.clientX, y: event.clientY, travel: drag.travel + Math.abs(dx) + Math.abs(dy) };
      moveTo({ zoom: view.zoom, x: view.x + dx, y: view.y + dy });
    };
    const onDragEnd = () => {
      dragged = drag !== null && drag.travel > CLICK_SLOP_PX;
      drag = null;
      window.removeEventListener('mousemove', onDragMove);
      window.removeEventListener('mouseup', onDragEnd);
    };
    const onMouseDown = (event: MouseEvent) => {
      if (event.button !== 0) return;
      event.preventDefault();
      drag = { x: event.clientX, y: event.clientY, travel: 0 };
      hover(-1);
      window.addEventListener('mousemove', onDragMove);
      window.addEventListener('mouseup', onDragEnd);
    };
    const onMouseMove = (event: MouseEvent) => {
      if (drag) return;
      const p = local(event);
      hover(nodeAt(p.x, p.y));
    };
    const onMouseLeave = () => !drag && hover(-1);

    let pendingClick = 0;
    const onClick = (event: MouseEvent) => {
      if (dragged || event.detail > 1) return;
      const p = local(event);
      const node = nodeAt(p.x, p.y);
      if (node < 0) return;
      window.clearTimeout(pendingClick);
      pendingClick = window.setTimeout(() => handlers.current.onSelect?.(scene.ids[node]), CLICK_WAIT_MS);
    };
    const onDoubleClick = (event: MouseEvent) => {
      window.clearTimeout(pendingClick);
      const p = local(event);
      const node = nodeAt(p.x, p.y);
      if (node >= 0) handlers.current.onOpen?.(scene.ids[node]);
    };

    const onWheel = (event: WheelEvent) => {
      event.preventDefault();
      // A touchpad's pinch comes as a wheel with the control key, in small steps.
      const pixels = wheelPixels(event) * (event.ctrlKey ? 5 : 1);
      const p = local(event);
      zoomingUntil = performance.now() + ZOOM_SETTLE_MS;
      window.clearTimeout(settle);
      settle = window.setTimeout(redraw, ZOOM_SETTLE_MS);
      moveTo(zoomAt(view, Math.exp(-pixels * 0.0015), p.x, p.y));
    };

    // One finger pans, two pinch about their midpoint.
    let touches: { x: number; y: number }[] = [];
    const touchPoints = (event: TouchEvent) => Array.from(event.touches, local);
    const onTouchStart = (event: TouchEvent) => {
      touches = touchPoints(event);
      hover(-1);
    };
    const onTouchMove = (event: TouchEvent) => {
      event.preventDefault();
      const now = touchPoints(event);
      if (now.length === 1 && touches.length === 1) {
        moveTo({ zoom: view.zoom, x: view.x + now[0].x - touches[0].x, y: view.y + now[0].y - touches[0].y });
      } else if (now.length >= 2 && touches.length >= 2) {
        const mid = (t: { x: number; y: number }[]) => ({ x: (t[0].x + t[1].x) / 2, y: (t[0].y + t[1].y) / 2 });
        const spread = (t: { x: number; y: number }[]) => Math.max(1, Math.hypot(t[0].x - t[1].x, t[0].y - t[1].y));
        const before = mid(touches);
        const after = mid(now);
        const zoomed = zoomAt(view, spread(now) / spread(touches), before.x, before.y);
        zoomingUntil = performance.now() + ZOOM_SETTLE_MS;
        window.clearTimeout(settle);
        settle = window.setTimeout(redraw, ZOOM_SETTLE_MS);
        moveTo({ zoom: zoomed.zoom, x: zoomed.x + after.x - before.x, y: zoomed.y + after.y - before.y });
      }
      touches = now;
    };
    const onTouchEnd = (event: TouchEvent) => {
      touches = touchPoints(event);
    };

    canvas.addEventListener('mousedown', onMouseDown);
    canvas.addEventListener('mousemove', onMouseMove);
    canvas.addEventListener('mouseleave', onMouseLeave);
    canvas.addEventListener('click', onClick);
    canvas.addEventListener('dblclick', onDoubleClick);
    canvas.addEventListener('wheel', onWheel, { passive: false });
    canvas.addEventListener('touchstart', onTouchStart, { passive: true });
    canvas.addEventListener('touchmove', onTouchMove, { passive: false });
    canvas.addEventListener('touchend', onTouchEnd);
    canvas.addEventListener('touchcancel', onTouchEnd);

    // A new size keeps the centre of the view where it was.
    const resized =
      typeof ResizeObserver === 'undefined'
        ? null
        : new ResizeObserver(() => {
            const w = container.clientWidth;
            const h = container.clientHeight;
            if (w === width && h === height) return;
            view = { zoom: view.zoom, x: view.x + (w - width) / 2, y: view.y + (h - height) / 2 };
            width = w;
            height = h;
            layer.invalidate();
            redraw();
          });
    resized?.observe(container);
    const dark = window.matchMedia?.('(prefers-color-scheme: dark)');
    const restyle = () => {
      theme = readTheme(container);
      layer.invalidate();
      redraw();
    };
    dark?.addEventListener?.('change', restyle);

    const probe: GraphProbe = {
      positionOf: (id) => {
        const i = scene.index.get(id);
        return i === undefined ? null : toScreen(view, scene.xs[i], scene.ys[i]);
      },
      zoom: () => view.zoom,
      hovered: () => (hovered < 0 ? null : scene.ids[hovered]),
    };
    (container as unknown as { kinloomGraph: GraphProbe }).kinloomGraph = probe;
    redraw();

    return () => {
      cancelAnimationFrame(frame);
      window.clearTimeout(settle);
      window.clearTimeout(pendingClick);
      onDragEnd();
      resized?.disconnect();
      dark?.removeEventListener?.('change', restyle);
      canvas.removeEventListener('mousedown', onMouseDown);
      canvas.removeEventListener('mousemove', onMouseMove);
      canvas.removeEventListener('mouseleave', onMouseLeave);
      canvas.removeEventListener('click', onClick);
      canvas.removeEventListener('dblclick', onDoubleClick);
      canvas.removeEventListener('wheel', onWheel);
      canvas.removeEventListener('touchstart', onTouchStart);
      canvas.removeEventListener('touchmove', onTouchMove);
      canvas.removeEventListener('touchend', onTouchEnd);
      canvas.removeEventListener('touchcancel', onTouchEnd);
    };
  }, [scene, grid]);

  return (
    <div class="graph-canvas-wrap">
      <div class="graph-canvas" ref={box} data-centre="" data-renderer="map">
        <canvas class="graph-map" ref={canvasRef} />
      </div>
      <button type="button" class="graph-fit" title="适应窗口" onClick={() => fit.current()}>
        适应窗口
      </button>
    </div>
  );
}

import { placeLabels, type LabelBox } from './labelPlacement';
import type { GraphTheme } from './graphStyle';
import { MIN_NAME_PX, NAME_GAP, NAME_SIZE, NODE_SIZE } from './graphStyle';
import { type MapScene, neighbourhood } from './mapScene';
import { type MapView, pointIn, type Rect, segmentMeets, visibleRect } from './mapView';

// The large map drawn straight onto a 2D canvas, in screen pixels: edges as
// one path per relation colour, nodes as one path per avatar colour, only
// what falls in view, texts only once they would be legible.

const EDGE_ALPHA = 0.6;
// Initials appear once an avatar is this wide on screen.
const MIN_INITIAL_PX = 14;
// Arrowheads on every edge once they would be this long on screen; a
// hovered node's edges always have them.
const MIN_ARROW_PX = 5;
// Room around the view for a name wider than its avatar.
const LABEL_PAD_PX = 80;

function edgeWidth(zoom: number): number {
  return Math.max(0.5, Math.min(2, zoom));
}

function arrowLength(zoom: number): number {
  return Math.min(14, 8 * zoom);
}

// Adds an arrowhead at b's rim, pointing from a to b, to the current path.
function arrowTo(ctx: CanvasRenderingContext2D, ax: number, ay: number, bx: number, by: number, rim: number, length: number) {
  const dx = bx - ax;
  const dy = by - ay;
  const d = Math.hypot(dx, dy);
  if (d <= rim + length) return;
  const ux = dx / d;
  const uy = dy / d;
  const tx = bx - ux * rim;
  const ty = by - uy * rim;
  const half = length * 0.55;
  ctx.moveTo(tx, ty);
  ctx.lineTo(tx - ux * length - uy * half, ty - uy * length + ux * half);
  ctx.lineTo(tx - ux * length + uy * half, ty - uy * length - ux * half);
  ctx.closePath();
}

// Strokes the edges listed (all when `only` is null) that meet `rect`, one
// path per colour; arrowheads when asked.
function paintEdges(
  ctx: CanvasRenderingContext2D,
  scene: MapScene,
  view: MapView,
  rect: Rect,
  only: ArrayLike<number> | null,
  width: number,
  arrows: number,
) {
  const { xs, ys, from, to, edgeColor } = scene;
  const z = view.zoom;
  const rim = (NODE_SIZE / 2) * z;
  const count = only ? only.length : from.length;
  ctx.lineWidth = width;
  ctx.lineCap = 'butt';
  for (let c = 0; c < scene.edgeColors.length; c++) {
    ctx.beginPath();
    let any = false;
    for (let k = 0; k < count; k++) {
      const e = only ? only[k] : k;
      if (edgeColor[e] !== c) continue;
      const a = from[e];
      const b = to[e];
      if (!segmentMeets(rect, xs[a], ys[a], xs[b], ys[b])) continue;
      ctx.moveTo(xs[a] * z + view.x, ys[a] * z + view.y);
      ctx.lineTo(xs[b] * z + view.x, ys[b] * z + view.y);
      any = true;
    }
    if (!any) continue;
    ctx.strokeStyle = scene.edgeColors[c];
    ctx.stroke();
    if (arrows <= 0) continue;
    ctx.beginPath();
    for (let k = 0; k < count; k++) {
      const e = only ? only[k] : k;
      if (edgeColor[e] !== c) continue;
      const a = from[e];
      const b = to[e];
      if (!pointIn(rect, xs[b], ys[b])) continue;
      arrowTo(ctx, xs[a] * z + view.x, ys[a] * z + view.y, xs[b] * z + view.x, ys[b] * z + view.y, rim, arrows);
    }
    ctx.fillStyle = scene.edgeColors[c];
    ctx.fill();
  }
}

// Fills the listed nodes (all when `only` is null) that fall in `rect`, one
// path per colour; then their initials and names where legible, last, so no
// avatar covers a name.
function paintNodes(ctx: CanvasRenderingContext2D, scene: MapScene, view: MapView, rect: Rect, only: ArrayLike<number> | null, theme: GraphTheme) {
  const { xs, ys, nodeColor } = scene;
  const z = view.zoom;
  const r = (NODE_SIZE / 2) * z;
  const count = only ? only.length : xs.length;
  const pad = NODE_SIZE / 2;
  const shown: number[] = [];
  for (let k = 0; k < count; k++) {
    const i = only ? only[k] : k;
    if (pointIn(rect, xs[i], ys[i], pad)) shown.push(i);
  }
  for (let c = 0; c < scene.nodeColors.length; c++) {
    ctx.beginPath();
    let any = false;
    for (const i of shown) {
      if (nodeColor[i] !== c) continue;
      const x = xs[i] * z + view.x;
      const y = ys[i] * z + view.y;
      // Below two pixels a square is the same picture, and far cheaper.
      if (r < 1) ctx.rect(x - 1, y - 1, 2, 2);
      else {
        ctx.moveTo(x + r, y);
        ctx.arc(x, y, r, 0, 2 * Math.PI);
      }
      any = true;
    }
    if (!any) continue;
    ctx.fillStyle = scene.nodeColors[c];
    ctx.fill();
  }
  if (2 * r < MIN_INITIAL_PX) return;
  ctx.textAlign = 'center';
  ctx.textBaseline = 'middle';
  ctx.fillStyle = '#ffffff';
  ctx.font = `600 ${Math.round(2 * r * 0.45)}px sans-serif`;
  for (const i of shown) ctx.fillText(scene.initials[i], xs[i] * z + view.x, ys[i] * z + view.y);
  if (NAME_SIZE * z < MIN_NAME_PX) return;
  ctx.font = `${Math.round(NAME_SIZE * z)}px sans-serif`;
  ctx.textBaseline = 'top';
  ctx.lineJoin = 'round';
  ctx.lineWidth = 3;
  ctx.strokeStyle = theme.background;
  ctx.fillStyle = theme.text;
  const below = r + NAME_GAP * z;
  const height = NAME_SIZE * z;
  // A name is written only where it covers no other: the lit ones (given
  // first) and then the map's in its own order.
  const boxes: LabelBox[] = shown.map((i) => {
    const width = ctx.measureText(scene.names[i]).width + 4;
    return { x: xs[i] * z + view.x - width / 2, y: ys[i] * z + view.y + below, width, height };
  });
  for (const k of placeLabels(boxes)) {
    const i = shown[k];
    const x = xs[i] * z + view.x;
    const y = ys[i] * z + view.y + below;
    ctx.strokeText(scene.names[i], x, y);
    ctx.fillText(scene.names[i], x, y);
  }
}

// Everything in a width x height canvas seen through `view`, over the stage's colour.
export function paintMap(ctx: CanvasRenderingContext2D, scene: MapScene, view: MapView, width: number, height: number, theme: GraphTheme) {
  ctx.fillStyle = theme.stage;
  ctx.fillRect(0, 0, width, height);
  const edgesIn = visibleRect(view, width, height);
  const arrows = arrowLength(view.zoom);
  ctx.globalAlpha = EDGE_ALPHA;
  paintEdges(ctx, scene, view, edgesIn, null, edgeWidth(view.zoom), arrows >= MIN_ARROW_PX ? arrows : 0);
  ctx.globalAlpha = 1;
  paintNodes(ctx, scene, view, visibleRect(view, width, height, LABEL_PAD_PX), null, theme);
}

// A hovered node over the (dimmed) map: its edges wide and with arrowheads,
// and it and its neighbours at full strength.
export function paintLit(
  ctx: CanvasRenderingContext2D,
  scene: MapScene,
  view: MapView,
  width: number,
  height: number,
  node: number,
  theme: GraphTheme,
) {
  const edges = scene.edgesAt.subarray(scene.edgeStart[node], scene.edgeStart[node + 1]);
  ctx.globalAlpha = 1;
  paintEdges(ctx, scene, view, visibleRect(view, width, height), edges, Math.max(1.5, Math.min(4, 3 * view.zoom)), Math.max(7, arrowLength(view.zoom)));
  paintNodes(ctx, scene, view, visibleRect(view, width, height, LABEL_PAD_PX), neighbourhood(scene, node), theme);
}

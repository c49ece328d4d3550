import cytoscape, { type Core, type ElementDefinition, type NodeSingular } from 'cytoscape';
import { useEffect, useRef } from 'preact/hooks';
import type { GraphEdge, GraphNode } from '../../../api/types';
import { initialOf } from '../../../components/Avatar';
import { edgeColor, graphStyle, MIN_NAME_PX, NAME_GAP, NAME_SIZE, NODE_SIZE, readTheme, type GraphTheme } from './graphStyle';
import type { Point } from './egoLayout';
import { CLICK_WAIT_MS } from './clickWait';

interface GraphCanvasProps {
  nodes: readonly GraphNode[];
  edges: readonly GraphEdge[];
  positions: ReadonlyMap<string, Point>;
  centreId: string | null;
  // Thousands of nodes: drawing shortcuts while the view moves.
  large: boolean;
  onSelect?: (id: string) => void;
  onOpen?: (id: string) => void;
  // Called once the new elements are on screen.
  onDrawn?: () => void;
}

// What automation reads: where a node is drawn, relative to the canvas box.
export interface GraphProbe {
  positionOf: (id: string) => Point | null;
  zoom: () => number;
  // The node under the pointer, where the drawing keeps one (the large map).
  hovered?: () => string | null;
}

const DOUBLE_CLICK_MS = 500;

function elementsOf(nodes: readonly GraphNode[], edges: readonly GraphEdge[], positions: ReadonlyMap<string, Point>, centreId: string | null): ElementDefinition[] {
  const out: ElementDefinition[] = [];
  for (const n of nodes) {
    out.push({
      group: 'nodes',
      data: { id: n.id, name: n.name, color: n.avatar_color, initial: initialOf(n.name) },
      position: { ...(positions.get(n.id) ?? { x: 0, y: 0 }) },
      classes: n.id === centreId ? 'centre' : undefined,
    });
  }
  for (const e of edges) {
    out.push({ group: 'edges', data: { id: `e:${e.id}`, source: e.from, target: e.to, color: edgeColor(e.relation_type), type: e.relation_type } });
  }
  return out;
}

// What the overlay draws for one node; kept beside the graph so a frame reads
// no style or data from cytoscape.
interface Marked {
  node: NodeSingular;
  initial: string;
  name: string;
  size: number;
}

function marksOf(cy: Core): Marked[] {
  return cy.nodes().map((node) => ({
    node,
    initial: node.data('initial') as string,
    name: node.data('name') as string,
    size: node.hasClass('centre') ? NODE_SIZE * 1.4 : NODE_SIZE,
  }));
}

// Initials in white over each avatar and the names below, drawn on a canvas
// of our own laid over the graph: only nodes in view, names only once they
// would be legible.
function drawOverlay(cy: Core, overlay: HTMLCanvasElement, marks: readonly Marked[], theme: GraphTheme) {
  const ratio = window.devicePixelRatio || 1;
  const width = overlay.clientWidth;
  const height = overlay.clientHeight;
  if (overlay.width !== Math.round(width * ratio) || overlay.height !== Math.round(height * ratio)) {
    overlay.width = Math.round(width * ratio);
    overlay.height = Math.round(height * ratio);
  }
  const ctx = overlay.getContext('2d');
  if (!ctx) return;
  ctx.setTransform(ratio, 0, 0, ratio, 0, 0);
  ctx.clearRect(0, 0, width, height);
  const zoom = cy.zoom();
  if (NODE_SIZE * zoom < 14) return;
  const names = NAME_SIZE * zoom >= MIN_NAME_PX;
  const nameFont = `${Math.round(NAME_SIZE * zoom)}px sans-serif`;
  const pan = cy.pan();
  ctx.textAlign = 'center';
  ctx.lineJoin = 'round';
  ctx.lineWidth = 3;
  ctx.strokeStyle = theme.background;
  let font = '';
  for (const mark of marks) {
    const p = mark.node.position();
    const x = p.x * zoom + pan.x;
    const y = p.y * zoom + pan.y;
    if (x < -80 || y < -40 || x > width + 80 || y > height + 40) continue;
    const size = mark.size * zoom;
    ctx.globalAlpha = mark.node.hasClass('dimmed') ? theme.dimmed : 1;
    const initialFont = `600 ${Math.round(size * 0.45)}px sans-serif`;
    if (initialFont !== font) ctx.font = font = initialFont;
    ctx.textBaseline = 'middle';
    ctx.fillStyle = '#ffffff';
    ctx.fillText(mark.initial, x, y);
    if (!names) continue;
    ctx.font = font = nameFont;
    ctx.textBaseline = 'top';
    const top = y + size / 2 + NAME_GAP * zoom;
    ctx.strokeText(mark.name, x, top);
    ctx.fillStyle = theme.text;
    ctx.fillText(mark.name, x, top);
  }
  ctx.globalAlpha = 1;
}

// Fits the nodes into the view from their positions alone (cytoscape's fit
// would first work out every element's bounding box), never closer than 1.5.
function fitView(cy: Core, padding: number) {
  let minX = Infinity;
  let minY = Infinity;
  let maxX = -Infinity;
  let maxY = -Infinity;
  cy.nodes().forEach((node) => {
    const p = node.position();
    if (p.x < minX) minX = p.x;
    if (p.x > maxX) maxX = p.x;
    if (p.y < minY) minY = p.y;
    if (p.y > maxY) maxY = p.y;
  });
  if (minX === Infinity) return;
  const half = (NODE_SIZE * 1.4) / 2;
  const w = maxX - minX + 2 * half;
  // Room for the name under the lowest node.
  const h = maxY - minY + 2 * half + NAME_GAP + NAME_SIZE * 1.5;
  const zoom = Math.max(
    cy.minZoom(),
    Math.min(1.5, (cy.width() - 2 * padding) / w, (cy.height() - 2 * padding) / h),
  );
  const centreX = (minX + maxX) / 2;
  const centreY = (minY - half + maxY + half + NAME_GAP + NAME_SIZE * 1.5) / 2;
  cy.viewport({ zoom, pan: { x: cy.width() / 2 - centreX * zoom, y: cy.height() / 2 - centreY * zoom } });
}

export function GraphCanvas({ nodes, edges, positions, centreId, large, onSelect, onOpen, onDrawn }: GraphCanvasProps) {
  const box = useRef<HTMLDivElement>(null);
  const overlay = useRef<HTMLCanvasElement>(null);
  const cyRef = useRef<Core | null>(null);
  const marks = useRef<Marked[]>([]);
  const handlers = useRef({ onSelect, onOpen });
  handlers.current = { onSelect, onOpen };

  // One graph for the view's life; new data replaces its elements.
  useEffect(() => {
    const container = box.current!;
    let theme = readTheme(container);
    const cy = cytoscape({
      container,
      style: graphStyle(theme, large),
      layout: { name: 'preset' },
      minZoom: 0.02,
      maxZoom: 4,
      wheelSensitivity: 0.3,
      boxSelectionEnabled: false,
      autoungrabify: large,
      // A texture of the view would be drawn afresh, all of it, at the start of
      // every drag; cytoscape's layer cache is kept between drags instead.
      textureOnViewport: false,
      motionBlur: false,
      pixelRatio: large ? 1 : 'auto',
    });
    cyRef.current = cy;
    // A click recentres only once no second click has come: recentring at
    // once would move another node under the pointer before a double-click.
    let lastTap = { id: '', at: 0 };
    let pendingClick = 0;
    cy.on('tap', 'node', (event) => {
      const id = event.target.id() as string;
      lastTap = { id, at: performance.now() };
      window.clearTimeout(pendingClick);
      pendingClick = window.setTimeout(() => handlers.current.onSelect?.(id), CLICK_WAIT_MS);
    });
    const onDoubleClick = () => {
      window.clearTimeout(pendingClick);
      if (lastTap.id !== '' && performance.now() - lastTap.at < DOUBLE_CLICK_MS) handlers.current.onOpen?.(lastTap.id);
    };
    container.addEventListener('dblclick', onDoubleClick);
    cy.on('mouseover', 'node', (event) => {
      const near = event.target.closedNeighborhood();
      cy.batch(() => {
        // Dimming restyles every element, a second or more on a large map;
        // there the lit edges, wider and with arrows, stand out on their own.
        if (!large) cy.elements().not(near).addClass('dimmed');
        near.edges().addClass('lit');
      });
    });
    cy.on('mouseout', 'node', () => {
      cy.batch(() => cy.elements('.dimmed, .lit').removeClass('dimmed lit'));
    });
    cy.on('render', () => overlay.current && drawOverlay(cy, overlay.current, marks.current, theme));

    const dark = window.matchMedia?.('(prefers-color-scheme: dark)');
    const restyle = () => {
      theme = readTheme(container);
      cy.style(graphStyle(theme, large));
    };
    dark?.addEventListener?.('change', restyle);

    const probe: GraphProbe = {
      positionOf: (id) => {
        const node = cy.getElementById(id);
        return node.nonempty() ? { ...node.renderedPosition() } : null;
      },
      zoom: () => cy.zoom(),
    };
    (container as unknown as { kinloomGraph: GraphProbe }).kinloomGraph = probe;
    return () => {
      dark?.removeEventListener?.('change', restyle);
      container.removeEventListener('dblclick', onDoubleClick);
      window.clearTimeout(pendingClick);
      cy.destroy();
      cyRef.current = null;
      marks.current = [];
    };
  }, [large]);

  // biome-ignore lint/correctness/useExhaustiveDependencies: onDrawn is told of the drawing the data makes, not of a new callback.
  useEffect(() => {
    const cy = cyRef.current;
    if (!cy) return;
    cy.batch(() => {
      cy.elements().remove();
      cy.add(elementsOf(nodes, edges, positions, centreId));
    });
    marks.current = marksOf(cy);
    fitView(cy, 40);
    if (onDrawn) cy.one('render', () => onDrawn());
  }, [nodes, edges, positions, centreId]);

  return (
    <div class="graph-canvas-wrap">
      <div class="graph-canvas" ref={box} data-centre={centreId ?? ''} />
      {/* biome-ignore lint/a11y/noAriaHiddenOnFocusable: a drawing of the initials over the graph, never focused (no tabindex). */}
      <canvas class="graph-initials" ref={overlay} aria-hidden="true" />
      <button type="button" class="graph-fit" title="适应窗口" onClick={() => cyRef.current && fitView(cyRef.current, 40)}>
        适应窗口
      </button>
    </div>
  );
}

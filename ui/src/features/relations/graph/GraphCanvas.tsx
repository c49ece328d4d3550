import cytoscape, { type Core, type ElementDefinition } from 'cytoscape';
import { useEffect, useRef } from 'preact/hooks';
import type { GraphEdge, GraphNode } from '../../../api/types';
import { initialOf } from '../../../components/Avatar';
import { edgeColor, graphStyle, NODE_SIZE, readTheme } from './graphStyle';
import type { Point } from './egoLayout';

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
  // Moves the view as a drag would, for the panning benchmark.
  panBy: (dx: number, dy: number) => void;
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

// Initials in white over each avatar: the graph's one label is the name
// below, so they are drawn on a canvas of our own laid over it.
function drawInitials(cy: Core, overlay: HTMLCanvasElement) {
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
  const pan = cy.pan();
  ctx.fillStyle = '#ffffff';
  ctx.textAlign = 'center';
  ctx.textBaseline = 'middle';
  let font = '';
  cy.nodes().forEach((node) => {
    const p = node.position();
    const x = p.x * zoom + pan.x;
    const y = p.y * zoom + pan.y;
    if (x < -40 || y < -40 || x > width + 40 || y > height + 40) return;
    const size = (node.hasClass('centre') ? NODE_SIZE * 1.4 : NODE_SIZE) * zoom;
    const wanted = `600 ${Math.round(size * 0.45)}px sans-serif`;
    if (wanted !== font) ctx.font = font = wanted;
    ctx.globalAlpha = node.hasClass('dimmed') ? 0.15 : 1;
    ctx.fillText(node.data('initial') as string, x, y);
  });
  ctx.globalAlpha = 1;
}

export function GraphCanvas({ nodes, edges, positions, centreId, large, onSelect, onOpen, onDrawn }: GraphCanvasProps) {
  const box = useRef<HTMLDivElement>(null);
  const overlay = useRef<HTMLCanvasElement>(null);
  const cyRef = useRef<Core | null>(null);
  const handlers = useRef({ onSelect, onOpen });
  handlers.current = { onSelect, onOpen };

  // One graph for the view's life; new data replaces its elements.
  useEffect(() => {
    const container = box.current!;
    const cy = cytoscape({
      container,
      style: graphStyle(readTheme(container), large),
      layout: { name: 'preset' },
      minZoom: 0.02,
      maxZoom: 4,
      wheelSensitivity: 0.3,
      boxSelectionEnabled: false,
      autoungrabify: large,
      textureOnViewport: large,
      motionBlur: false,
      pixelRatio: large ? 1 : 'auto',
    });
    cyRef.current = cy;
    let lastTap = { id: '', at: 0 };
    cy.on('tap', 'node', (event) => {
      const id = event.target.id() as string;
      lastTap = { id, at: performance.now() };
      handlers.current.onSelect?.(id);
    });
    const onDoubleClick = () => {
      if (lastTap.id !== '' && performance.now() - lastTap.at < DOUBLE_CLICK_MS) handlers.current.onOpen?.(lastTap.id);
    };
    container.addEventListener('dblclick', onDoubleClick);
    cy.on('mouseover', 'node', (event) => {
      const near = event.target.closedNeighborhood();
      cy.batch(() => {
        cy.elements().not(near).addClass('dimmed');
        near.edges().addClass('lit');
      });
    });
    cy.on('mouseout', 'node', () => {
      cy.batch(() => cy.elements('.dimmed, .lit').removeClass('dimmed lit'));
    });
    cy.on('render', () => overlay.current && drawInitials(cy, overlay.current));

    const dark = window.matchMedia?.('(prefers-color-scheme: dark)');
    const restyle = () => cy.style(graphStyle(readTheme(container), large));
    dark?.addEventListener?.('change', restyle);

    const probe: GraphProbe = {
      positionOf: (id) => {
        const node = cy.getElementById(id);
        return node.nonempty() ? { ...node.renderedPosition() } : null;
      },
      zoom: () => cy.zoom(),
      panBy: (dx, dy) => void cy.panBy({ x: dx, y: dy }),
    };
    (container as unknown as { kinloomGraph: GraphProbe }).kinloomGraph = probe;
    return () => {
      dark?.removeEventListener?.('change', restyle);
      container.removeEventListener('dblclick', onDoubleClick);
      cy.destroy();
      cyRef.current = null;
    };
  }, [large]);

  useEffect(() => {
    const cy = cyRef.current;
    if (!cy) return;
    cy.batch(() => {
      cy.elements().remove();
      cy.add(elementsOf(nodes, edges, positions, centreId));
    });
    cy.fit(undefined, 40);
    if (cy.zoom() > 1.5) cy.zoom({ level: 1.5, renderedPosition: { x: cy.width() / 2, y: cy.height() / 2 } });
    if (onDrawn) cy.one('render', () => onDrawn());
  }, [nodes, edges, positions, centreId]);

  return (
    <div class="graph-canvas-wrap">
      <div class="graph-canvas" ref={box} data-centre={centreId ?? ''} />
      <canvas class="graph-initials" ref={overlay} aria-hidden="true" />
      <button type="button" class="graph-fit" title="适应窗口" onClick={() => cyRef.current?.fit(undefined, 40)}>
        适应窗口
      </button>
    </div>
  );
}

import { commandClient } from '../../../api/commandClient';
import type { GraphData, GraphPosition } from '../../../api/types';
import { markStart, measureSince } from '../../contacts/timing';
import { concentricPositions, type Point } from './egoLayout';
import type { LayoutInput } from './forceLayout';
import { startLayout } from './layoutRunner';

export interface ShownGraph {
  data: GraphData;
  positions: Map<string, Point>;
  // The user-timing measure to close once it is on screen.
  measure: string;
}

export async function loadEgo(contactId: string, depth: 1 | 2): Promise<ShownGraph> {
  const data = await commandClient.call('get_graph', { contactId, depth });
  return { data, positions: concentricPositions(data.nodes), measure: 'graph-centre' };
}

export function layoutInput(data: GraphData): LayoutInput {
  const index = new Map(data.nodes.map((n, i) => [n.id, i]));
  const links: [number, number][] = [];
  for (const e of data.edges) {
    const a = index.get(e.from);
    const b = index.get(e.to);
    if (a !== undefined && b !== undefined) links.push([a, b]);
  }
  return { ids: data.nodes.map((n) => n.id), links };
}

// The stored positions when they cover every node of the map; otherwise none.
export function storedPositions(data: GraphData, stored: readonly GraphPosition[]): Map<string, Point> | null {
  if (data.nodes.length === 0) return new Map();
  const byId = new Map(stored.map((p) => [p.id, { x: p.x, y: p.y }]));
  for (const n of data.nodes) if (!byId.has(n.id)) return null;
  return byId;
}

export interface MapLoad {
  // Resolves with the graph once it has positions.
  done: Promise<ShownGraph>;
  cancel: () => void;
}

// The whole map: from the stored positions when they still hold, otherwise
// laid out in the worker, then stored for next time. The measure is named by
// which of the two it was ("graph-map-stored" or "graph-map-layout").
export function loadWholeMap(progress: (share: number | null) => void): MapLoad {
  let cancelled = false;
  let cancelLayout = () => {};
  markStart('graph-map');
  const done = (async () => {
    const [data, stored] = await Promise.all([
      commandClient.call('get_graph', { contactId: null, depth: 1 }),
      commandClient.call('get_graph_positions'),
    ]);
    const kept = storedPositions(data, stored.positions);
    if (kept) return { data, positions: kept, measure: 'graph-map-stored' };
    progress(0);
    const job = startLayout(layoutInput(data), (share) => !cancelled && progress(share));
    cancelLayout = job.cancel;
    const positions = await job.done;
    progress(null);
    if (!cancelled) void commandClient.call('save_graph_positions', { fingerprint: stored.fingerprint, positions }).catch(() => {});
    return { data, positions: new Map(positions.map((p) => [p.id, { x: p.x, y: p.y }])), measure: 'graph-map-layout' };
  })();
  return {
    done,
    cancel: () => {
      cancelled = true;
      cancelLayout();
    },
  };
}

// Called once a graph is on screen: "graph-centre" from the choice of a
// contact, "graph-map-stored" / "graph-map-layout" from opening the map.
export function graphDrawn(measure: string): void {
  if (measure !== 'graph-centre') {
    const start = performance.getEntriesByName('graph-map-start', 'mark')[0];
    if (!start) return;
    performance.clearMarks('graph-map-start');
    performance.mark(`${measure}-start`, { startTime: start.startTime });
  }
  measureSince(measure);
}

export { markStart };

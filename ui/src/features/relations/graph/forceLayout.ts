import { forceCenter, forceLink, forceManyBody, forceSimulation, type SimulationNodeDatum } from 'd3-force';
import type { GraphPosition } from '../../../api/types';

export interface LayoutInput {
  ids: string[];
  // Pairs of indexes into ids.
  links: [number, number][];
}

interface SimNode extends SimulationNodeDatum {
  index: number;
}

// Enough ticks for a settled map; d3's default of 300 spends its last third
// on movements nobody sees.
export const TICKS = 200;

// The whole map's force layout, run to the end in slices of `slice` ticks;
// `progress` hears the share done after each slice. Pure computation, the
// same in the worker and, where no worker starts, on the page.
export function* forceLayoutSteps(input: LayoutInput, slice = 10): Generator<number, GraphPosition[]> {
  const nodes: SimNode[] = input.ids.map((_, index) => ({ index }));
  const links = input.links
    .filter(([a, b]) => a !== b)
    .map(([source, target]) => ({ source, target }));
  const many = input.ids.length;
  const simulation = forceSimulation(nodes)
    .alphaDecay(1 - 0.001 ** (1 / TICKS))
    .force('charge', forceManyBody<SimNode>().strength(-60).theta(0.95).distanceMax(many > 2000 ? 600 : Infinity))
    .force('link', forceLink<SimNode, { source: number; target: number }>(links).distance(50).iterations(1))
    .force('center', forceCenter(0, 0))
    .stop();
  for (let done = 0; done < TICKS; done += slice) {
    simulation.tick(Math.min(slice, TICKS - done));
    yield Math.min(1, (done + slice) / TICKS);
  }
  return nodes.map((n, i) => ({ id: input.ids[i], x: round(n.x ?? 0), y: round(n.y ?? 0) }));
}

// Two decimals are plenty on screen and keep the stored rows short.
function round(v: number): number {
  return Math.round(v * 100) / 100;
}

export function runForceLayout(input: LayoutInput, progress?: (share: number) => void): GraphPosition[] {
  const steps = forceLayoutSteps(input);
  for (;;) {
    const step = steps.next();
    if (step.done) return step.value;
    progress?.(step.value);
  }
}

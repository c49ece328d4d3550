import type { StylesheetJson } from 'cytoscape';
import { relationColor } from './relationColors';

export interface GraphTheme {
  text: string;
  background: string;
  // The graph area's own colour, under the drawing.
  stage: string;
  dimmed: number;
}

// The theme's own colours, read from the stylesheet's properties.
export function readTheme(element: Element): GraphTheme {
  const style = getComputedStyle(element);
  const pick = (name: string, fallback: string) => style.getPropertyValue(name).trim() || fallback;
  return {
    text: pick('--text-primary', '#1d1d1f'),
    background: pick('--bg-primary', '#ffffff'),
    stage: pick('--bg-secondary', '#f5f5f7'),
    dimmed: 0.15,
  };
}

export const NODE_SIZE = 32;
// Names: 12 px at zoom 1, under the avatar, left out below 8 px on screen so
// a large map zoomed out stays a picture rather than a smear of text.
export const NAME_SIZE = 12;
export const NAME_GAP = 4;
export const MIN_NAME_PX = 8;

// Nodes carry no label here: cytoscape would measure every name for its
// bounding boxes, which costs seconds on a large map; the names and initials
// are drawn over the canvas instead, for the nodes in view only.
export function graphStyle(theme: GraphTheme, large: boolean): StylesheetJson {
  return [
    {
      selector: 'node',
      style: {
        width: NODE_SIZE,
        height: NODE_SIZE,
        'background-color': 'data(color)',
      },
    },
    {
      selector: 'node.centre',
      style: { 'border-width': 3, 'border-color': theme.text, width: NODE_SIZE * 1.4, height: NODE_SIZE * 1.4 },
    },
    // A large map draws its edges as haystack lines, cytoscape's cheapest:
    // no arrows and no endpoint geometry. A hovered node's edges turn into
    // arrows, so direction is still there to read.
    large
      ? { selector: 'edge', style: { width: 1, 'line-color': 'data(color)', 'curve-style': 'haystack', opacity: 0.6 } }
      : {
          selector: 'edge',
          style: {
            width: 1.5,
            'line-color': 'data(color)',
            'target-arrow-color': 'data(color)',
            'target-arrow-shape': 'triangle',
            'arrow-scale': 0.8,
            'curve-style': 'bezier',
            opacity: 0.9,
          },
        },
    { selector: '.dimmed', style: { opacity: theme.dimmed } },
    {
      selector: 'edge.lit',
      style: {
        width: 3,
        opacity: 1,
        'z-index': 10,
        'curve-style': large ? 'straight' : 'bezier',
        'target-arrow-color': 'data(color)',
        'target-arrow-shape': 'triangle',
        'arrow-scale': 0.8,
      },
    },
  ];
}

export function edgeColor(type: string): string {
  return relationColor(type);
}
